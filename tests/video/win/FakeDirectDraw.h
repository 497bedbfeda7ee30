// Small stand-ins for the DirectDraw objects, to force the faults the real
// driver will not produce on demand. Every call the code under test makes is
// written to one log as text; one named call can be made to fail.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <string>
#include <vector>

struct FakeDisplayScript {
  std::vector<std::string> log;
  std::string failingCall;              // e.g. "GetCaps"; that call returns failureResult
  HRESULT failureResult = DDERR_GENERIC;
  DWORD driverCaps = DDCAPS_BLTSTRETCH;
  DDPIXELFORMAT pixelFormat{};          // what GetSurfaceDesc reports
  // Lock: the first lostLocks calls report a lost surface; restoreResult is
  // what Restore returns meanwhile; lockResult is returned after them.
  int lostLocks = 0;
  HRESULT restoreResult = DD_OK;
  int restoreFailures = -1;    // Restore calls answered with restoreResult before DD_OK; -1: all of them
  bool surfacesLost = false;   // IsLost and Lock report a lost surface until a Restore succeeds
  HRESULT lockResult = DD_OK;
  std::int32_t pitch = 1280;
  std::vector<std::uint8_t> offscreenMemory;
  std::vector<PALETTEENTRY> paletteEntries;   // the last CreatePalette / SetEntries
  RECT lastBltDestination{};
  bool lastBltHadDestination = false;
  int releases = 0;
  // The mode the display object reports (GetDisplayMode); SetDisplayMode
  // takes its mode unless modeSticks is false. onSetDisplayMode runs inside
  // SetDisplayMode, as the display-change message Windows sends from there.
  DWORD modeWidth = 0, modeHeight = 0, modeBits = 0;
  bool modeSticks = true;
  void (*onSetDisplayMode)() = nullptr;
  void (*onRestoreDisplayMode)() = nullptr;   // runs inside RestoreDisplayMode, on the caller's thread
};

extern FakeDisplayScript FakeDisplay;

// Puts the fake in place of DirectDrawCreate and starts a fresh script.
void InstallFakeDirectDraw();
// A fake IDirectDraw4 with both surfaces created, as after a set-up.
IDirectDraw4* FakeDirectDrawObject();
IDirectDrawSurface4* FakePrimarySurface();
IDirectDrawSurface4* FakeOffscreenSurface();
IDirectDrawPalette* FakePalette();
std::string FormatCall(const char* format, ...);
