/*
 * Implements the video interface on memory. ConvertFrame converts the back buffer into an
 * offscreen 32-bit buffer through PixelLut, and PresentFrame copies that buffer to the screen and
 * passes it to an optional observer. The vertical-blank wait and the lost-surface query do nothing
 * beyond the hooks that were set. A palette upload rebuilds its table entries and reconverts at
 * once, but the screen changes only on the next present.
 */
#include "video/host/HostDisplay.h"

#include <cstring>

#include "video/PixelFormat.h"
#include "video/Video.h"

std::uint8_t BackBuffer[kBackBufferWidth * kBackBufferHeight];
std::uint8_t HardwarePalette[256 * 4];
std::uint32_t PixelLut[256];

namespace {
std::uint32_t offscreen[kHostScreenPixels];
std::uint32_t screen[kHostScreenPixels];
HostPresentObserver presentObserver;
void (*verticalBlankWait)();
LostSurfaceGiveUpQuery lostSurfaceGiveUp;

// The offscreen rows follow each other with no gap: 320 pixels of 4 bytes.
constexpr std::int32_t kPitch = kBackBufferWidth * 4;

// Gives left shifts 16, 8 and 0 and no right shifts, so each palette byte is copied whole.
ChannelShifts ScreenShifts() { return ComputeChannelShifts(0x00FF0000u, 0x0000FF00u, 0x000000FFu); }
}  // namespace

void ResetHostDisplay() {
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  std::memset(HardwarePalette, 0, sizeof HardwarePalette);
  std::memset(offscreen, 0, sizeof offscreen);
  std::memset(screen, 0, sizeof screen);
  // After the reset the palette is all zero, so every index converts to black.
  BuildPixelLut(HardwarePalette, ScreenShifts(), 0, 255, PixelLut);
  presentObserver = nullptr;
  verticalBlankWait = nullptr;
  lostSurfaceGiveUp = nullptr;
}

void SetHostPresentObserver(HostPresentObserver observer) { presentObserver = observer; }
void SetHostVerticalBlankWait(void (*wait)()) { verticalBlankWait = wait; }
const std::uint32_t* HostScreen() { return screen; }
LostSurfaceGiveUpQuery HostLostSurfaceGiveUp() { return lostSurfaceGiveUp; }

void SetLostSurfaceGiveUp(LostSurfaceGiveUpQuery query) { lostSurfaceGiveUp = query; }
void RecoverLostDisplay() {}

void ConvertFrame() {
  ConvertRows(BackBuffer, PixelLut, 32, reinterpret_cast<std::uint8_t*>(offscreen), kPitch);
}

void PresentFrame() {
  std::memcpy(screen, offscreen, sizeof screen);
  if (presentObserver != nullptr) presentObserver(screen);
}

void UploadPalette(std::uint32_t first, std::uint32_t last) {
  BuildPixelLut(HardwarePalette, ScreenShifts(), first, last, PixelLut);
  ConvertFrame();
}

void FlushFrameToScreen() {}
bool ScreenFollowsPalette() { return false; }

void WaitVerticalBlank() {
  if (verticalBlankWait != nullptr) verticalBlankWait();
}

void ClearScreen() { std::memset(screen, 0, sizeof screen); }

