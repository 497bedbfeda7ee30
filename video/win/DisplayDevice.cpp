// The display object, the surfaces and the small display services.
#include "video/win/DisplayDevice.h"

#include <cstdio>
#include <cstring>

#include "assets/AssetBank.h"
#include "shell/FatalError.h"
#include "shell/RunSettings.h"
#include "video/ModeReclaimLimit.h"
#include "video/Video.h"
#include "video/win/SurfaceDescriptions.h"

DisplayDeviceRecord DisplayDevice;
DDSURFACEDESC2 primaryDescription;
DDSURFACEDESC2 offscreenDescription;

namespace {

DirectDrawCreateFunction directDrawCreate = DirectDrawCreate;
ModeReclaimLimit reclaimLimit;

void Require(HRESULT result, const char* failureText) {
  if (FAILED(result)) FatalError(failureText);
}

HRESULT SetOurDisplayMode() {
  DisplayDevice.settingOurMode = 1;
  const HRESULT result =
      DisplayDevice.directDraw->SetDisplayMode(RunSettings.screenWidth.load(), RunSettings.screenHeight.load(),
                                               RunSettings.bitsPerPixel.load(), RunSettings.refreshRate.load(), 0);
  DisplayDevice.settingOurMode = 0;
  return result;
}

void PrepareOffscreenDescription() {
  offscreenDescription.dwSize = sizeof offscreenDescription;
  offscreenDescription.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  offscreenDescription.dwWidth = 320;
  offscreenDescription.dwHeight = 200;
  // Without hardware stretching the CPU-side blit reads the surface: keep it in system memory.
  offscreenDescription.ddsCaps.dwCaps =
      DisplayDevice.hardwareCanStretch == 1 ? DDSCAPS_OFFSCREENPLAIN : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
}

void ClearDescriptions() {
  std::memset(&primaryDescription, 0, sizeof primaryDescription);
  std::memset(&offscreenDescription, 0, sizeof offscreenDescription);
}

void CreatePrimarySurface() {
  primaryDescription.dwSize = sizeof primaryDescription;
  primaryDescription.dwFlags = DDSD_CAPS;
  primaryDescription.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  Require(DisplayDevice.directDraw->CreateSurface(&primaryDescription, &DisplayDevice.primarySurface, nullptr),
          "CreateSurface failed");
}

void CreateOffscreenSurface() {
  PrepareOffscreenDescription();
  Require(DisplayDevice.directDraw->CreateSurface(&offscreenDescription, &DisplayDevice.offscreenSurface, nullptr),
          "CreateSurface failed");
}

void LearnSurfaceFormat(const char* tooFewBitsText) {
  ReadSurfaceFormat();
  if (DisplayDevice.surfaceBitCount < 16) FatalError(tooFewBitsText);
  DisplayDevice.channelShifts =
      ComputeChannelShifts(DisplayDevice.redMask, DisplayDevice.greenMask, DisplayDevice.blueMask);
}

}  // namespace

DirectDrawCreateFunction SetDirectDrawCreate(DirectDrawCreateFunction create) {
  DirectDrawCreateFunction previous = directDrawCreate;
  directDrawCreate = create;
  return previous;
}

void ResetDisplayDevice() {
  SetFatalErrorRestoreStep(nullptr);
  std::memset(&DisplayDevice, 0, sizeof DisplayDevice);
  reclaimLimit = ModeReclaimLimit{};
  ClearDescriptions();
}

void CreateDisplayDevice() {
  IDirectDraw* firstInterface = nullptr;
  Require(directDrawCreate(nullptr, &firstInterface, nullptr), "Error initializing DirectDraw");
  const HRESULT query =
      firstInterface->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&DisplayDevice.directDraw));
  if (FAILED(query)) {
    DisplayDevice.directDraw = nullptr;   // no display object yet: nothing to restore
    FatalError("Error initializing DirectDraw 6");
  }
  firstInterface->Release();

  DDCAPS caps;
  std::memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
  Require(DisplayDevice.directDraw->GetCaps(&caps, nullptr), "GetCaps failed");
  DisplayDevice.hardwareCanStretch = (caps.dwCaps & DDCAPS_BLTSTRETCH) != 0 ? 1 : 0;
}

void SetUpFullscreen(HWND window) {
  // From here on a fatal error gives the desktop its mode back, even after a
  // failed mode change (it may have half happened).
  SetFatalErrorRestoreStep(RestoreVideoMode);
  DisplayDevice.window = window;
  IDirectDraw4* directDraw = DisplayDevice.directDraw;
  Require(directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED),
          "SetCooperativeLevel failed");
  Require(SetOurDisplayMode(), "SetDisplayMode failed");
  ClearDescriptions();
  CreatePrimarySurface();
  CreateOffscreenSurface();
  if (RunSettings.bitsPerPixel.load() == 8) {
    // The entries are only read; the palette starts all black.
    auto* entries = reinterpret_cast<LPPALETTEENTRY>(const_cast<std::uint8_t*>(InitialHardwarePalette));
    Require(directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &DisplayDevice.displayPalette, nullptr),
            "CreatePalette failed");
    Require(DisplayDevice.primarySurface->SetPalette(DisplayDevice.displayPalette), "SetPalette failed");
  } else {
    LearnSurfaceFormat("This demo requires a 16 bpp screen resolution or higher");
  }
  ClearScreen();
  SetFocus(window);
}

void SetUpWindowed(HWND window) {
  DisplayDevice.window = window;
  IDirectDraw4* directDraw = DisplayDevice.directDraw;
  Require(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL | DDSCL_MULTITHREADED),
          "SetCooperativeLevel failed");
  ClearDescriptions();
  CreatePrimarySurface();
  Require(directDraw->CreateClipper(0, &DisplayDevice.clipper, nullptr), "CreateClipper failed");
  Require(DisplayDevice.clipper->SetHWnd(0, window), "SetHWnd failed");
  Require(DisplayDevice.primarySurface->SetClipper(DisplayDevice.clipper), "SetClipper failed");
  CreateOffscreenSurface();
  LearnSurfaceFormat("This demo requires a 16 bpp desktop resolution or higher");
}

void ReadSurfaceFormat() {
  std::memset(&primaryDescription, 0, sizeof primaryDescription);
  primaryDescription.dwSize = sizeof primaryDescription;
  Require(DisplayDevice.primarySurface->GetSurfaceDesc(&primaryDescription), "GetSurfaceDesc failed");
  const DDPIXELFORMAT& format = primaryDescription.ddpfPixelFormat;
  DisplayDevice.surfaceBitCount = format.dwRGBBitCount;
  DisplayDevice.redMask = format.dwRBitMask;
  DisplayDevice.greenMask = format.dwGBitMask;
  DisplayDevice.blueMask = format.dwBBitMask;
}

namespace {
constexpr DWORD kRestoreWaitMs = 2000;

DWORD WINAPI RestoreDisplayModeThread(LPVOID) {
  DisplayDevice.directDraw->RestoreDisplayMode();
  return 0;
}

// The restore may send this thread's window a message (a focus or display
// change) and wait for the answer: answer such messages while waiting, or
// the box would wait out the whole bound. Posted messages stay queued.
void WaitAnsweringSentMessages(HANDLE thread, DWORD boundMs) {
  const DWORD start = GetTickCount();
  for (DWORD elapsed = 0; elapsed < boundMs; elapsed = GetTickCount() - start) {
    if (MsgWaitForMultipleObjects(1, &thread, FALSE, boundMs - elapsed, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1) return;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}
}  // namespace

void RestoreVideoMode() {
  if (RunSettings.windowed.load() != 0 || DisplayDevice.directDraw == nullptr) return;
  DisplayDevice.desktopModeWanted = 1;
  // A fatal error may come while the other thread is stuck inside DirectDraw
  // holding its lock; the message box must show all the same, so the restore
  // gets a thread of its own and a bounded wait.
  HANDLE restorer = CreateThread(nullptr, 0, RestoreDisplayModeThread, nullptr, 0, nullptr);
  if (restorer == nullptr) {
    DisplayDevice.directDraw->RestoreDisplayMode();
    return;
  }
  WaitAnsweringSentMessages(restorer, kRestoreWaitMs);
  CloseHandle(restorer);
}

void ShutDownDisplay() {
  if (RunSettings.windowed.load() == 0 && DisplayDevice.directDraw != nullptr) {
    DisplayDevice.desktopModeWanted = 1;
    Require(DisplayDevice.directDraw->RestoreDisplayMode(), "RestoreDisplayMode failed");
  }
  if (DisplayDevice.directDraw == nullptr) return;
  if (DisplayDevice.primarySurface != nullptr) {
    DisplayDevice.primarySurface->Release();
    DisplayDevice.primarySurface = nullptr;
  }
  if (DisplayDevice.offscreenSurface != nullptr) {
    DisplayDevice.offscreenSurface->Release();
    DisplayDevice.offscreenSurface = nullptr;
  }
  // The palette and the clipper end with the display object.
  DisplayDevice.directDraw->Release();
  DisplayDevice.directDraw = nullptr;
  DisplayDevice.clipper = nullptr;
  DisplayDevice.displayPalette = nullptr;
}

void ReleaseDisplayObject() {
  if (DisplayDevice.directDraw == nullptr) return;
  DisplayDevice.directDraw->Release();
  DisplayDevice.directDraw = nullptr;
}

void WaitVerticalBlank() { DisplayDevice.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr); }

void ClearScreen() {
  // Both threads clear: each call fills a record of its own.
  DDBLTFX fill;
  std::memset(&fill, 0, sizeof fill);
  fill.dwSize = sizeof fill;
  fill.dwFillColor = 0;
  DisplayDevice.primarySurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
}

namespace {
void SayReclaimGivenUp() {
  const char* text =
      "Pomelira/bLIX: another program keeps changing the display mode; the demo no longer takes it back "
      "(Alt+Tab away and back to return to the demo's mode)\n";
  OutputDebugStringA(text);
  std::fputs(text, stderr);
  std::fflush(stderr);
}
}  // namespace

void ReclaimDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits, bool foreignChange) {
  // Before the set-up (the launcher's dialog) there is no mode of ours yet.
  if (RunSettings.windowed.load() != 0 || DisplayDevice.primarySurface == nullptr) return;
  if (DisplayDevice.desktopModeWanted == 1) return;
  // In the background the desktop's mode is the right one, and DirectDraw
  // sets ours again when the window is active. Changed under an active
  // window, nothing would ever set it back: the worker would wait for ever.
  if (GetForegroundWindow() != DisplayDevice.window) return;
  const std::uint32_t ourWidth = RunSettings.screenWidth.load(), ourHeight = RunSettings.screenHeight.load();
  // The front window when another program closes may be ours, minimised when
  // it lost the focus: the mode comes back, but with no window to show it in.
  // Restored, it takes the size it had on the desktop; it must cover our mode.
  if (IsIconic(DisplayDevice.window)) {
    ShowWindow(DisplayDevice.window, SW_RESTORE);
    SetWindowPos(DisplayDevice.window, HWND_TOPMOST, 0, 0, static_cast<int>(ourWidth), static_cast<int>(ourHeight),
                 SWP_NOOWNERZORDER);
  }
  if (width == ourWidth && height == ourHeight && bits == RunSettings.bitsPerPixel.load()) return;
  if (foreignChange) {
    if (reclaimLimit.GaveUp()) return;
    if (!reclaimLimit.Allow(GetTickCount())) {
      SayReclaimGivenUp();
      return;
    }
  }
  // A failure leaves the worker waiting for its screen, as in the background.
  SetOurDisplayMode();
}

bool NoteDisplayChange() {
  if (DisplayDevice.settingOurMode == 1) return false;
  DisplayDevice.modeCheckArmed = 1;
  DisplayDevice.modeCheckForeign = 1;
  return true;
}

void NoteActivation() { DisplayDevice.modeCheckArmed = 1; }

void ReclaimDisplayMode() {
  if (DisplayDevice.modeCheckArmed == 0 || DisplayDevice.directDraw == nullptr) return;
  DisplayDevice.modeCheckArmed = 0;
  const bool foreignChange = DisplayDevice.modeCheckForeign != 0;
  DisplayDevice.modeCheckForeign = 0;
  DDSURFACEDESC2 current{};
  current.dwSize = sizeof current;
  if (FAILED(DisplayDevice.directDraw->GetDisplayMode(&current))) return;
  ReclaimDisplayMode(current.dwWidth, current.dwHeight, current.ddpfPixelFormat.dwRGBBitCount, foreignChange);
}
