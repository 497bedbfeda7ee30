// The DirectDraw display object and its two surfaces.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <cstdint>
#include "video/PixelFormat.h"

struct DisplayDeviceRecord {
  HWND window;   // the window the display was set up for; frames go into its client area
  IDirectDraw4* directDraw;
  IDirectDrawSurface4* primarySurface;
  IDirectDrawSurface4* offscreenSurface;
  IDirectDrawClipper* clipper;
  IDirectDrawPalette* displayPalette;
  std::uint32_t hardwareCanStretch;
  std::uint32_t surfaceBitCount;
  std::uint32_t redMask, greenMask, blueMask;
  ChannelShifts channelShifts;
  std::uint32_t desktopModeWanted;   // 1 once the run gives the desktop its mode back for good
};

extern DisplayDeviceRecord DisplayDevice;

void CreateDisplayDevice();
// Set up output to `window` (kept in DisplayDevice.window): exclusive
// fullscreen in RunSettings' mode, or the window's client area.
void SetUpFullscreen(HWND window);
void SetUpWindowed(HWND window);
void ShutDownDisplay();
// The display mode changed to width x height x bits (window thread, on
// WM_DISPLAYCHANGE). In fullscreen, when another program changed it while
// our window is the active one, ours is set again.
void ReclaimDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits);
// The launcher ended the run before any set-up: release the display object.
void ReleaseDisplayObject();

// Inside the set-up operations; exposed for tests.
void ReadSurfaceFormat();

// Back to the process-start state (all null, nothing released), for tests.
void ResetDisplayDevice();

// Tests put a fake display object in place of the driver's.
using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);
DirectDrawCreateFunction SetDirectDrawCreate(DirectDrawCreateFunction create);
