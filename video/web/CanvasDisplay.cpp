#include "video/web/CanvasDisplay.h"

#include <emscripten.h>

#include <cstring>

#include "video/PixelFormat.h"

std::uint8_t BackBuffer[kBackBufferWidth * kBackBufferHeight];
std::uint8_t HardwarePalette[256 * 4];
std::uint32_t PixelLut[256];

// The page's side (web/page-bridge.js).
extern "C" {
void pomeliraCanvasPut(const std::uint32_t* rgba);
void pomeliraCanvasClear();
void pomeliraWaitAnimationFrame();
}

namespace {
// ImageData is R, G, B, A in memory order: a little-endian word 0xAABBGGRR.
constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::int32_t kPitch = kBackBufferWidth * 4;
// One refresh at 60 Hz: the rest that stands in for a vertical blank when
// the frame after it brings nothing new.
constexpr std::uint32_t kRefreshMs = 16;

std::uint32_t frame[kBackBufferWidth * kBackBufferHeight];
std::uint32_t onCanvas[kBackBufferWidth * kBackBufferHeight];
// Whether frame differs from onCanvas: compared once whenever either changes,
// not at every tick that asks.
bool frameIsNew = false;
CanvasPresentObserver presentObserver;

ChannelShifts CanvasShifts() { return ComputeChannelShifts(0x000000FFu, 0x0000FF00u, 0x00FF0000u); }

void CompareFrameWithCanvas() { frameIsNew = std::memcmp(frame, onCanvas, sizeof frame) != 0; }

void BuildOpaqueLut(std::uint32_t first, std::uint32_t last) {
  BuildPixelLut(HardwarePalette, CanvasShifts(), first, last, PixelLut);
  for (std::uint32_t i = first; i <= last && i < 256; ++i) PixelLut[i] |= kOpaque;
}
}  // namespace

void SetCanvasPresentObserver(CanvasPresentObserver observer) { presentObserver = observer; }

void ResetCanvasDisplay() {
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  std::memset(HardwarePalette, 0, sizeof HardwarePalette);
  BuildOpaqueLut(0, 255);
  ConvertFrame();
  ClearScreen();
}

// The canvas never loses its pixels: the give-up rule is never asked and
// there is nothing to recover.
void SetLostSurfaceGiveUp(LostSurfaceGiveUpQuery) {}
void RecoverLostDisplay() {}

void ConvertFrame() {
  ConvertRows(BackBuffer, PixelLut, 32, reinterpret_cast<std::uint8_t*>(frame), kPitch);
  CompareFrameWithCanvas();
}

// The same frame again is not handed over: the browser then has nothing to
// draw.
void PresentFrame() {
  if (frameIsNew) {
    std::memcpy(onCanvas, frame, sizeof frame);
    frameIsNew = false;
    pomeliraCanvasPut(frame);
  }
  if (presentObserver != nullptr) presentObserver();
}

// The canvas shows what was put on it.
void FlushFrameToScreen() {}
bool ScreenFollowsPalette() { return false; }

void UploadPalette(std::uint32_t first, std::uint32_t last) {
  BuildOpaqueLut(first, last);
  ConvertFrame();
}

// Only a new frame needs the browser's next animation frame; without one
// (the ticks before the music, a fade between its steps, the hidden picture
// held) a refresh's rest keeps the worker's pace and asks the browser for
// nothing.
void WaitVerticalBlank() {
  if (frameIsNew) {
    pomeliraWaitAnimationFrame();
  } else {
    emscripten_sleep(kRefreshMs);
  }
}

void ClearScreen() {
  for (auto& word : onCanvas) word = kOpaque;
  CompareFrameWithCanvas();
  pomeliraCanvasClear();
}

// The page leaves fullscreen itself when the run ends.
