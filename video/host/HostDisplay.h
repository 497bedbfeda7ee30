// The host's display: a 320x200 memory screen in 32-bit 0x00RRGGBB pixels.
// Frames are converted through PixelLut as in a true-colour window; every
// present copies the converted frame to the screen and tells the observer.
#pragma once
#include <cstdint>

#include "video/Video.h"

inline constexpr std::uint32_t kHostScreenPixels = 320 * 200;

using HostPresentObserver = void (*)(const std::uint32_t* screen);

// Blank screen and back buffer, PixelLut from HardwarePalette, no observer,
// a vertical-blank wait that returns at once, no lost-surface query.
void ResetHostDisplay();
void SetHostPresentObserver(HostPresentObserver observer);
void SetHostVerticalBlankWait(void (*wait)());

const std::uint32_t* HostScreen();
// What the worker handed down for a lost surface (this display loses none).
LostSurfaceGiveUpQuery HostLostSurfaceGiveUp();
