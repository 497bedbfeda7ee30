// Conversion of the BackBuffer into the off-screen surface and its blit to
// the screen.
#include <cstring>

#include "shell/FatalError.h"
#include "shell/RunSettings.h"
#include "video/PixelFormat.h"
#include "video/Video.h"
#include "video/win/DisplayDevice.h"
#include "video/win/SurfaceDescriptions.h"

std::uint8_t BackBuffer[kBackBufferWidth * kBackBufferHeight];
std::uint8_t HardwarePalette[256 * 4];
std::uint32_t PixelLut[256];

namespace {

// While a surface is lost (demo in the background, a mode switch under way)
// restoring fails until the display is ours again: wait in short sleeps.
constexpr DWORD kLostSurfaceSleepMs = 10;

LostSurfaceGiveUpQuery giveUpOnLostSurface;

bool IsFullscreen() { return RunSettings.windowed.load() == 0; }
bool IsEightBitFullscreen() { return IsFullscreen() && RunSettings.bitsPerPixel.load() == 8; }

bool GiveUpOnLostSurface() { return giveUpOnLostSurface != nullptr && giveUpOnLostSurface(); }

bool IsDisplayLost() {
  return DisplayDevice.primarySurface->IsLost() == DDERR_SURFACELOST ||
         DisplayDevice.offscreenSurface->IsLost() == DDERR_SURFACELOST;
}

// In fullscreen the mode is lost only while another program has the screen:
// DirectDraw sets ours again when the window is active, and restoring then
// succeeds, so any failure means "not yet". A window whose desktop changed
// depth can never get its format back: that is final.
bool RestoreLostSurfaces() {
  const HRESULT offscreen = DisplayDevice.offscreenSurface->Restore();
  const HRESULT primary = DisplayDevice.primarySurface->Restore();
  if (SUCCEEDED(offscreen) && SUCCEEDED(primary)) return true;
  if (!IsFullscreen() && (offscreen == DDERR_WRONGMODE || primary == DDERR_WRONGMODE)) FatalError("Lock failed");
  return false;
}

// A restored 8-bit screen may come back with the desktop's colours; ours are
// all in HardwarePalette. A failure here is met again by the next fade step.
void PutPaletteBack() {
  if (!IsEightBitFullscreen()) return;
  DisplayDevice.displayPalette->SetEntries(0, 0, 256, reinterpret_cast<LPPALETTEENTRY>(HardwarePalette));
}

// Restores both surfaces, waiting as long as the display is not ours. True
// once restored (palette back in place); false when the worker gave up.
bool WaitForLostSurfaces() {
  for (unsigned attempt = 0;; ++attempt) {
    if (RestoreLostSurfaces()) {
      PutPaletteBack();
      return true;
    }
    if (GiveUpOnLostSurface()) return false;
    if (attempt > 0) Sleep(kLostSurfaceSleepMs);
  }
}

// False when the worker gave up on the frame while the surface was lost (the
// user quit): the caller then writes nothing and the worker goes its normal
// way to the end. The lock itself tells when the surface is usable again.
bool LockOffscreen() {
  std::memset(&offscreenDescription, 0, sizeof offscreenDescription);
  offscreenDescription.dwSize = sizeof offscreenDescription;
  offscreenDescription.dwFlags = DDSD_PITCH;
  for (unsigned attempt = 0;; ++attempt) {
    const HRESULT result = DisplayDevice.offscreenSurface->Lock(nullptr, &offscreenDescription, DDLOCK_WAIT, nullptr);
    if (SUCCEEDED(result)) return true;
    if (result != DDERR_SURFACELOST) FatalError("Lock failed");
    if (RestoreLostSurfaces()) {
      PutPaletteBack();
      continue;
    }
    if (GiveUpOnLostSurface()) return false;
    if (attempt > 0) Sleep(kLostSurfaceSleepMs);
  }
}

void UnlockOffscreen() { DisplayDevice.offscreenSurface->Unlock(nullptr); }

}  // namespace

void SetLostSurfaceGiveUp(LostSurfaceGiveUpQuery query) { giveUpOnLostSurface = query; }

void RecoverLostDisplay() {
  // A window's surfaces come back at the next lock; only fullscreen leaves
  // the screen to another program for long.
  if (!IsFullscreen() || !IsDisplayLost()) return;
  if (!WaitForLostSurfaces()) return;
  ConvertFrame();
  PresentFrame();
}

void ConvertFrame() {
  if (!LockOffscreen()) return;
  auto* surface = static_cast<std::uint8_t*>(offscreenDescription.lpSurface);
  const std::int32_t pitch = offscreenDescription.lPitch;
  if (IsEightBitFullscreen()) {
    CopyRows8(BackBuffer, surface, pitch);
  } else {
    ConvertRows(BackBuffer, PixelLut, DisplayDevice.surfaceBitCount, surface, pitch);
  }
  UnlockOffscreen();
}

void PresentFrame() {
  // Both threads present: the rectangle and the point live on this call's stack.
  RECT presentRect;
  RECT* destination = nullptr;
  if (RunSettings.windowed.load() == 1) {
    GetClientRect(DisplayDevice.window, &presentRect);
    POINT origin{0, 0};
    ClientToScreen(DisplayDevice.window, &origin);
    OffsetRect(&presentRect, origin.x, origin.y);
    destination = &presentRect;
  } else if (RunSettings.stretchToFit.load() != 1) {
    const CentredRect centred = ComputeCentredRect(RunSettings.screenWidth.load(), RunSettings.screenHeight.load(),
                                                   RunSettings.scaledWidth.load(), RunSettings.scaledHeight.load());
    presentRect = {centred.left, centred.top, centred.right, centred.bottom};
    destination = &presentRect;
  }
  DisplayDevice.primarySurface->Blt(destination, DisplayDevice.offscreenSurface, nullptr, DDBLT_WAIT, nullptr);
}

// Wine puts pixels drawn on a window from another thread on the screen when
// the window's own thread next waits for messages, or 50 ms into a run of
// drawing; the window thread sleeps while the demo plays, so the last frame
// before a wait could stay unseen (a title left half faded until the next
// cue). A null message wakes that thread once. Windows shows every blit at
// once and ignores the message.
void FlushFrameToScreen() { PostMessageA(DisplayDevice.window, WM_NULL, 0, 0); }

bool ScreenFollowsPalette() { return IsEightBitFullscreen(); }

void UploadPalette(std::uint32_t first, std::uint32_t last) {
  if (last > 255) last = 255;   // never read past HardwarePalette
  if (first > last) return;
  if (IsEightBitFullscreen()) {
    auto* entries = reinterpret_cast<LPPALETTEENTRY>(HardwarePalette + first * 4);
    if (FAILED(DisplayDevice.displayPalette->SetEntries(0, first, last - first + 1, entries))) {
      FatalError("SetEntries failed");
    }
    return;
  }
  BuildPixelLut(HardwarePalette, DisplayDevice.channelShifts, first, last, PixelLut);
  ConvertFrame();
}
