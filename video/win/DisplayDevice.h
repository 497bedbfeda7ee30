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
  std::uint32_t settingOurMode;      // 1 inside our own SetDisplayMode: the display changes it sends are ours
  std::uint32_t modeCheckArmed;      // 1 from another program's display change until the check that follows
  std::uint32_t modeCheckForeign;    // 1 when that check follows a change by another program, not only our activation
};

extern DisplayDeviceRecord DisplayDevice;

void CreateDisplayDevice();
// Set up output to `window` (kept in DisplayDevice.window): exclusive
// fullscreen in RunSettings' mode, or the window's client area.
void SetUpFullscreen(HWND window);
void SetUpWindowed(HWND window);
void ShutDownDisplay();
// Puts the desktop's mode back from any thread, even while the other thread
// is stuck inside DirectDraw; never fails. SetUpFullscreen hands it to
// FatalError as its restore step.
void RestoreVideoMode();
// Window thread, on a display-change message: true when the change was not
// our own (a mode change of ours sends one from inside the call), so that a
// mode check should follow; it arms exactly one.
bool NoteDisplayChange();
// Window thread, when the program becomes the active one: arms a check as a
// display change does, since the window may come to the front minimised.
void NoteActivation();
// Window thread, some time after a display change that NoteDisplayChange
// answered true for (not inside the change: a focus change in progress must
// be over first). In fullscreen, when the mode DirectDraw reports is not ours
// while our window is the active one (another program changed it under us),
// ours is set again: at most once per such change. DirectDraw's own report
// decides, not the desktop's: where 8- and 16-bit modes are emulated the
// desktop keeps reporting its own depth. A window of ours that is active but
// minimised is restored first. After a few changes by other programs in a
// short time (ModeReclaimLimit) it stops, for the rest of the run, and says
// so on stderr and the debug output. Coming back to the front (our own
// desktop mode, left behind when we lost the focus) is not such a change: it
// neither counts nor is refused, so Alt+Tab always brings the mode back.
void ReclaimDisplayMode();
// The decision for a given current mode, armed or not, after another
// program's change (foreignChange) or our activation alone; exposed for tests.
void ReclaimDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits, bool foreignChange = true);
// The launcher ended the run before any set-up: release the display object.
void ReleaseDisplayObject();

// Inside the set-up operations; exposed for tests.
void ReadSurfaceFormat();

// Back to the process-start state (all null, nothing released), for tests.
void ResetDisplayDevice();

// Tests put a fake display object in place of the driver's.
using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);
DirectDrawCreateFunction SetDirectDrawCreate(DirectDrawCreateFunction create);
