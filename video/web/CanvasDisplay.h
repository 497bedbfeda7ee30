// The browser's display: the page's 320x200 canvas, drawn from RGBA pixels
// converted through PixelLut. The page scales it with crisp pixels; the
// vertical blank is the browser's next animation frame.
#pragma once
#include <cstdint>

#include "video/Video.h"

// Called after every present, on the worker's stack (the page measures the
// cues there); null for none.
using CanvasPresentObserver = void (*)();
void SetCanvasPresentObserver(CanvasPresentObserver observer);

// Blank back buffer, black palette and screen; keeps the observer.
void ResetCanvasDisplay();
