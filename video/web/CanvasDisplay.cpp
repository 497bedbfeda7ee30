#include "video/web/CanvasDisplay.h"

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

std::uint32_t frame[kBackBufferWidth * kBackBufferHeight];
CanvasPresentObserver presentObserver;

ChannelShifts CanvasShifts() { return ComputeChannelShifts(0x000000FFu, 0x0000FF00u, 0x00FF0000u); }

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

void ConvertFrame() { ConvertRows(BackBuffer, PixelLut, 32, reinterpret_cast<std::uint8_t*>(frame), kPitch); }

void PresentFrame() {
  pomeliraCanvasPut(frame);
  if (presentObserver != nullptr) presentObserver();
}

void UploadPalette(std::uint32_t first, std::uint32_t last) {
  BuildOpaqueLut(first, last);
  ConvertFrame();
}

void WaitVerticalBlank() { pomeliraWaitAnimationFrame(); }

void ClearScreen() { pomeliraCanvasClear(); }

// The page leaves fullscreen itself when the run ends.
