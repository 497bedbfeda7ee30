// The display device operations against fake DirectDraw objects: call order,
// flags, records, failure texts.
#include "tests/video/win/DisplayFakeFixture.h"

#include <algorithm>

namespace {

using DisplayDeviceFakeTest = DisplayFakeTest;

// Only the stretch bit decides hardwareCanStretch: all bits set give 1, and all bits but that one
// give 0.
TEST_F(DisplayDeviceFakeTest, CreateQueriesTheFourthInterfaceAndReadsTheStretchCapability) {
  const struct {
    DWORD caps;
    std::uint32_t canStretch;
  } cases[] = {{DDCAPS_BLTSTRETCH, 1}, {0, 0}, {0xFFFFFFFF, 1}, {~static_cast<DWORD>(DDCAPS_BLTSTRETCH), 0}};
  for (const auto& c : cases) {
    // Each case reinstalls the fake and resets the device, so the log and the pointers start
    // empty.
    InstallFakeDirectDraw();
    ResetDisplayDevice();
    FakeDisplay.driverCaps = c.caps;
    CreateDisplayDevice();
    EXPECT_EQ(DisplayDevice.directDraw, FakeDirectDrawObject());
    EXPECT_EQ(DisplayDevice.hardwareCanStretch, c.canStretch) << std::hex << c.caps;
    // Create is four calls in this order: DirectDrawCreate with no GUID and no outer object, a
    // query for IDirectDraw4, release of the first interface, then GetCaps with no emulation caps
    // asked for.
    EXPECT_EQ(FakeDisplay.log, (Log{"DirectDrawCreate null outer=null", "QueryInterface IDirectDraw4", "Release first",
                                    "GetCaps size=" + kCapsSize + " emulation=null"}));
  }
}

// The two earliest failures leave directDraw null, while GetCaps fails after the object is already
// stored.
TEST_F(DisplayDeviceFakeTest, CreateFailuresNameTheFailedStep) {
  const struct {
    const char* failingCall;
    const char* text;
    bool displayObjectExists;
  } cases[] = {
      {"DirectDrawCreate", "Error initializing DirectDraw", false},
      {"QueryInterface", "Error initializing DirectDraw 6", false},
      {"GetCaps", "GetCaps failed", true},
  };
  for (const auto& c : cases) {
    InstallFakeDirectDraw();
    ResetDisplayDevice();
    FakeDisplay.failingCall = c.failingCall;
    EXPECT_EQ(FatalTextOf(CreateDisplayDevice), c.text);
    EXPECT_EQ(DisplayDevice.directDraw != nullptr, c.displayObjectExists) << c.failingCall;
    // No mode of ours yet: nothing is restored.
    EXPECT_EQ(std::count(FakeDisplay.log.begin(), FakeDisplay.log.end(), "RestoreDisplayMode"), 0) << c.failingCall;
  }
}

// In these cases the offscreen caps are 0x840 exactly where driverCaps lacks the stretch bit, and
// 0x40 where it has it. The shifts come from the masks that GetSurfaceDesc reads back, so a BGR
// 24-bit layout moves red to 0 and blue to 16.
TEST_F(DisplayDeviceFakeTest, FullscreenSetUpInEveryConvertedFormat) {
  const struct {
    DDPIXELFORMAT format;
    DWORD driverCaps;
    const char* offscreenCaps;
    ChannelShifts shifts;
  } cases[] = {
      {kFormat565, DDCAPS_BLTSTRETCH, "0x40", {11, 5, 0, 3, 2, 3}},
      {kFormat888, 0, "0x840", {16, 8, 0, 0, 0, 0}},
      {Format(24, 0x0000FF, 0x00FF00, 0xFF0000), 0, "0x840", {0, 8, 16, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    InstallFakeDirectDraw();
    ResetDisplayDevice();
    FakeDisplay.driverCaps = c.driverCaps;
    FakeDisplay.pixelFormat = c.format;
    Choose(0, c.format.dwRGBBitCount);
    Created();
    // Focus is cleared first so that the later GetFocus check shows that the set-up gave the
    // window focus.
    SetFocus(nullptr);
    SetUpFullscreen(window);
    const std::string bits = std::to_string(c.format.dwRGBBitCount);
    // The fullscreen order is cooperative level, mode, primary, 320x200 offscreen surface, surface
    // description, then a colour-fill Blt of 0 over the primary; no clipper is made.
    EXPECT_EQ(FakeDisplay.log, (Log{"SetCooperativeLevel window 0x411", "SetDisplayMode 640 480 " + bits + " 75 0",
                                    "CreateSurface(primary) size=" + kDescSize + " flags=0x1 caps=0x200",
                                    "CreateSurface(offscreen) size=" + kDescSize + " flags=0x7 caps=" +
                                        c.offscreenCaps + " 320x200",
                                    "GetSurfaceDesc primary size=" + kDescSize,
                                    "Blt primary source=null sourceRect=null flags=0x1000400 fx.size=" + kFxSize +
                                        " fx.fill=0"}));
    EXPECT_EQ(DisplayDevice.surfaceBitCount, c.format.dwRGBBitCount);
    EXPECT_EQ(DisplayDevice.redMask, c.format.dwRBitMask);
    EXPECT_EQ(DisplayDevice.blueMask, c.format.dwBBitMask);
    EXPECT_EQ(0, std::memcmp(&DisplayDevice.channelShifts, &c.shifts, sizeof c.shifts));
    EXPECT_EQ(DisplayDevice.clipper, nullptr);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(DisplayDevice.window, window);
  }
}

// The fake offers an 888 format that would set surfaceBitCount and the shifts if read; both stay
// zero. The palette steps take the place of GetSurfaceDesc, and all 256 entries, flags included,
// start at zero.
TEST_F(DisplayDeviceFakeTest, EightBitFullscreenAttachesABlackPaletteAndNeverReadsTheFormat) {
  Choose(0, 8);
  Created();
  FakeDisplay.pixelFormat = kFormat888;
  SetUpFullscreen(window);
  EXPECT_EQ(FakeDisplay.log, (Log{"SetCooperativeLevel window 0x411", "SetDisplayMode 640 480 8 75 0",
                                  "CreateSurface(primary) size=" + kDescSize + " flags=0x1 caps=0x200",
                                  "CreateSurface(offscreen) size=" + kDescSize + " flags=0x7 caps=0x40 320x200",
                                  "CreatePalette 0x44 outer=null", "SetPalette primary palette",
                                  "Blt primary source=null sourceRect=null flags=0x1000400 fx.size=" + kFxSize +
                                      " fx.fill=0"}));
  ASSERT_EQ(FakeDisplay.paletteEntries.size(), 256u);
  for (const PALETTEENTRY& entry : FakeDisplay.paletteEntries) {
    EXPECT_EQ(entry.peRed | entry.peGreen | entry.peBlue | entry.peFlags, 0);
  }
  EXPECT_EQ(DisplayDevice.displayPalette, FakePalette());
  EXPECT_EQ(DisplayDevice.surfaceBitCount, 0u);
  const ChannelShifts zero{};
  EXPECT_EQ(0, std::memcmp(&DisplayDevice.channelShifts, &zero, sizeof zero));
}

// Windowed set-up uses its own cooperative level and no mode change. A clipper bound to the window
// goes on the primary before the offscreen surface is made, and no palette or clearing Blt
// follows. The 565 format gives 16 bits and a red shift of 11.
TEST_F(DisplayDeviceFakeTest, WindowedSetUpClipsToTheWindowAndChangesNoMode) {
  Choose(1, 0);
  FakeDisplay.pixelFormat = kFormat565;
  Created();
  SetUpWindowed(window);
  EXPECT_EQ(FakeDisplay.log, (Log{"SetCooperativeLevel window 0x408",
                                  "CreateSurface(primary) size=" + kDescSize + " flags=0x1 caps=0x200",
                                  "CreateClipper 0 outer=null", "SetHWnd 0 window", "SetClipper clipper",
                                  "CreateSurface(offscreen) size=" + kDescSize + " flags=0x7 caps=0x40 320x200",
                                  "GetSurfaceDesc primary size=" + kDescSize}));
  EXPECT_EQ(DisplayDevice.surfaceBitCount, 16u);
  EXPECT_EQ(DisplayDevice.channelShifts.redLeftShift, 11u);
  EXPECT_EQ(DisplayDevice.displayPalette, nullptr);
  EXPECT_EQ(DisplayDevice.window, window);
}

// Each step of both set-ups is failed in turn. With nothing failing, a surface under 16 bits is
// refused, worded as screen in fullscreen and desktop in a window. In fullscreen the requested 16
// bits don't count: the check follows the bit count GetSurfaceDesc reports.
TEST_F(DisplayDeviceFakeTest, SetUpFailuresNameTheFailedStep) {
  const struct {
    std::uint32_t windowed, bits;
    const char* failingCall;
    DWORD surfaceBits;
    const char* text;
  } cases[] = {
      {0, 32, "SetCooperativeLevel", 32, "SetCooperativeLevel failed"},
      {0, 32, "SetDisplayMode", 32, "SetDisplayMode failed"},
      {0, 32, "CreateSurface(primary)", 32, "CreateSurface failed"},
      {0, 32, "CreateSurface(offscreen)", 32, "CreateSurface failed"},
      {0, 8, "CreatePalette", 8, "CreatePalette failed"},
      {0, 8, "SetPalette", 8, "SetPalette failed"},
      {0, 32, "GetSurfaceDesc", 32, "GetSurfaceDesc failed"},
      {0, 16, "", 15, "This demo requires a 16 bpp screen resolution or higher"},
      {0, 16, "", 8, "This demo requires a 16 bpp screen resolution or higher"},
      {1, 0, "SetCooperativeLevel", 32, "SetCooperativeLevel failed"},
      {1, 0, "CreateSurface(primary)", 32, "CreateSurface failed"},
      {1, 0, "CreateClipper", 32, "CreateClipper failed"},
      {1, 0, "SetHWnd", 32, "SetHWnd failed"},
      {1, 0, "SetClipper", 32, "SetClipper failed"},
      {1, 0, "CreateSurface(offscreen)", 32, "CreateSurface failed"},
      {1, 0, "GetSurfaceDesc", 32, "GetSurfaceDesc failed"},
      {1, 0, "", 15, "This demo requires a 16 bpp desktop resolution or higher"},
      {1, 0, "", 8, "This demo requires a 16 bpp desktop resolution or higher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "windowed " << c.windowed << ", " << c.failingCall << ", " << c.surfaceBits);
    InstallFakeDirectDraw();
    ResetDisplayDevice();
    Choose(c.windowed, c.bits);
    // Only the bit count changes between cases; the 555 masks stay fixed.
    FakeDisplay.pixelFormat = Format(c.surfaceBits, 0x7C00, 0x03E0, 0x001F);
    Created();
    FakeDisplay.failingCall = c.failingCall;
    // The log's last entry shows what ran after the failure: fullscreen restores even when
    // SetCooperativeLevel fails before any mode was set.
    EXPECT_EQ(FatalTextOf([&] { c.windowed == 1 ? SetUpWindowed(window) : SetUpFullscreen(window); }), c.text);
    // Fullscreen puts the desktop mode back before the message; a window has nothing to restore.
    EXPECT_EQ(FakeDisplay.log.back() == "RestoreDisplayMode", c.windowed == 0);
  }
}

// As the expected logs show, Ready leaves a set-up device with an empty log. Shut-down adds only
// the restore, and only in fullscreen, then three releases in either mode with all three pointers
// nulled.
TEST_F(DisplayDeviceFakeTest, ShutDownRestoresTheModeOnlyInFullscreenThenReleases) {
  for (std::uint32_t windowed : {0u, 1u}) {
    InstallFakeDirectDraw();
    Ready(windowed, 32, 32);
    ShutDownDisplay();
    Log expected{"RestoreDisplayMode"};
    if (windowed == 1) expected.clear();
    EXPECT_EQ(FakeDisplay.log, expected);
    EXPECT_EQ(FakeDisplay.releases, 3);
    EXPECT_EQ(DisplayDevice.directDraw, nullptr);
    EXPECT_EQ(DisplayDevice.primarySurface, nullptr);
    EXPECT_EQ(DisplayDevice.offscreenSurface, nullptr);
  }
}

// A failed restore is fatal before anything is released, so directDraw is kept; the log holds two
// restore attempts for the one failure.
TEST_F(DisplayDeviceFakeTest, ShutDownWhoseRestoreFailsReleasesNothing) {
  Ready(0, 32, 32);
  FakeDisplay.failingCall = "RestoreDisplayMode";
  EXPECT_EQ(FatalTextOf(ShutDownDisplay), "RestoreDisplayMode failed");
  EXPECT_EQ(FakeDisplay.log, (Log{"RestoreDisplayMode", "RestoreDisplayMode"}));
  EXPECT_EQ(FakeDisplay.releases, 0);
  EXPECT_NE(DisplayDevice.directDraw, nullptr);
}

// Works on a created object with no surfaces; the second call finds the pointer null.
TEST_F(DisplayDeviceFakeTest, ReleaseDisplayObjectBeforeAnySetUp) {
  Created();
  ReleaseDisplayObject();
  EXPECT_EQ(FakeDisplay.releases, 1);
  EXPECT_EQ(DisplayDevice.directDraw, nullptr);
  ReleaseDisplayObject();   // nothing left to release
  EXPECT_EQ(FakeDisplay.releases, 1);
}

// Restores only for a created fullscreen object. The failure is not reported: the call isn't
// wrapped in FatalTextOf and adds only its log entry.
TEST_F(DisplayDeviceFakeTest, RestoreVideoModeOnlyForAFullscreenDisplayObject) {
  const struct {
    std::uint32_t windowed;
    bool created, restores;
  } cases[] = {{0, true, true}, {1, true, false}, {0, false, false}};
  for (const auto& c : cases) {
    InstallFakeDirectDraw();
    ResetDisplayDevice();
    Choose(c.windowed, 32);
    if (c.created) Created();
    FakeDisplay.failingCall = "RestoreDisplayMode";   // ignored
    RestoreVideoMode();
    EXPECT_EQ(FakeDisplay.log, c.restores ? Log{"RestoreDisplayMode"} : Log{});
  }
}

// Another program changed the mode while our fullscreen window is active:
// only then is ours set again, and never once the run gave the mode back.
TEST_F(DisplayDeviceFakeTest, ModeChangedUnderTheActiveWindowIsTakenBack) {
  // A reclaim needs fullscreen, our window in front, the mode not given back, surfaces in place,
  // and a reported mode that differs from 640x480x32 in size or depth. Each later case breaks one
  // of these.
  const struct {
    const char* name;
    std::uint32_t windowed, width, height, bits;
    bool foreground, givenBack, setUp, reclaims;
  } cases[] = {
      {"another program's mode", 0, 800, 600, 32, true, false, true, true},
      {"another depth", 0, 640, 480, 16, true, false, true, true},
      {"our own mode", 0, 640, 480, 32, true, false, true, false},
      {"in the background", 0, 800, 600, 32, false, false, true, false},
      {"after the run gave it back", 0, 1024, 768, 32, true, true, true, false},
      {"before the set-up", 0, 800, 600, 32, true, false, false, false},
      {"windowed", 1, 800, 600, 32, true, false, true, false},
  };
  // A visible popup that takes the foreground in the background cases.
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakeDirectDraw();
    Ready(c.windowed, 32, 32);
    DisplayDevice.desktopModeWanted = c.givenBack ? 1 : 0;
    // Nulling both surface pointers makes the device look not yet set up.
    if (!c.setUp) DisplayDevice.primarySurface = nullptr, DisplayDevice.offscreenSurface = nullptr;
    SetForegroundWindow(c.foreground ? window : other);
    // The system may refuse SetForegroundWindow, so the case stops if its premise doesn't hold.
    ASSERT_EQ(GetForegroundWindow() == window, c.foreground);
    FakeDisplay.failingCall = "SetDisplayMode";   // ignored: the worker goes on waiting
    // The three-argument form reports a change made by another program.
    ReclaimDisplayMode(c.width, c.height, c.bits);
    EXPECT_EQ(FakeDisplay.log, c.reclaims ? Log{"SetDisplayMode 640 480 32 75 0"} : Log{});
  }
  DestroyWindow(other);
}

// The front window after another program closes may be ours, minimised: it
// is restored whether the mode needs setting or not, and only when ours is
// the active window.
TEST_F(DisplayDeviceFakeTest, AMinimisedActiveFullscreenWindowIsRestored) {
  const struct {
    const char* name;
    std::uint32_t width, foreground;
    bool iconicAfter;
  } cases[] = {
      {"our mode came back", 640, 1, false},
      {"another program's mode", 800, 1, false},
      {"in the background", 800, 0, true},
  };
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No fresh fake per case; Ready puts the device back into fullscreen set-up each time.
    Ready(0, 32, 32);
    ShowWindow(window, SW_MINIMIZE);
    SetForegroundWindow(c.foreground ? window : other);
    ASSERT_TRUE(IsIconic(window));
    ASSERT_EQ(GetForegroundWindow() == window, c.foreground == 1);
    // In the first case 640 is our own mode, so the window is restored with no mode to set.
    ReclaimDisplayMode(c.width, 480, 32);
    EXPECT_EQ(IsIconic(window) != FALSE, c.iconicAfter);
    // Undoes the minimise after each case.
    ShowWindow(window, SW_RESTORE);
  }
  DestroyWindow(other);
}

// A program that sets its own mode after every change of ours: three rounds,
// then the demo leaves the mode alone for the rest of the run.
TEST_F(DisplayDeviceFakeTest, TakingTheModeBackGivesUpAfterThreeQuickRounds) {
  Ready(0, 32, 32);
  SetForegroundWindow(window);
  // Six changes in one instant: ModeReclaimLimit allows three within its span and refuses the rest
  // for the run.
  for (int round = 0; round < 6; ++round) ReclaimDisplayMode(800, 600, 32);
  EXPECT_EQ(std::count(FakeDisplay.log.begin(), FakeDisplay.log.end(), "SetDisplayMode 640 480 32 75 0"), 3);
}

// Coming back to the front finds the desktop's mode that we left behind on
// losing the focus: taking ours back then is no fight with another program.
// Any number of quick returns neither use up the rounds another program's
// changes get, nor are refused once those are used up.
TEST_F(DisplayDeviceFakeTest, ComingBackToTheFrontAlwaysTakesTheModeBack) {
  Ready(0, 32, 32);
  SetForegroundWindow(window);
  const auto sets = [] { return std::count(FakeDisplay.log.begin(), FakeDisplay.log.end(), "SetDisplayMode 640 480 32 75 0"); };
  // A false fourth argument marks a return to the front, which no limit counts or refuses.
  for (int round = 0; round < 6; ++round) ReclaimDisplayMode(1024, 768, 32, false);
  EXPECT_EQ(sets(), 6);
  for (int round = 0; round < 3; ++round) ReclaimDisplayMode(800, 600, 32);
  EXPECT_EQ(sets(), 9) << "another program's changes still get their three rounds";
  ReclaimDisplayMode(800, 600, 32);
  EXPECT_EQ(sets(), 9);
  ReclaimDisplayMode(1024, 768, 32, false);
  EXPECT_EQ(sets(), 10) << "Alt+Tab brings the mode back after the demo gave up";
}

// Every mode change sends a display-change message, ours included, and where
// 8- and 16-bit modes are emulated the desktop goes on reporting its own
// depth while DirectDraw runs ours. The check follows DirectDraw's report,
// ignores the changes we make ourselves, and sets our mode at most once per
// change made by someone else: no loop.
TEST_F(DisplayDeviceFakeTest, NoModeFightOverEmulatedModesOrOurOwnChanges) {
  // Counts posted display-change checks not yet handled; static so the capture-less lambdas can
  // reach it.
  static int checksPosted;
  const struct {
    const char* name;
    DWORD width, height, bits;
    bool modeSticks, lateMessage;
    int sets;
  } cases[] = {
      {"our emulated 8-bit mode", 640, 480, 8, true, false, 0},
      {"another program's mode", 800, 600, 32, true, false, 1},
      {"another program's mode, our change reported late", 800, 600, 32, true, true, 1},
      {"a mode of ours that does not take", 800, 600, 32, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakeDirectDraw();
    Ready(0, 8, 8);
    SetForegroundWindow(window);
    FakeDisplay.modeWidth = c.width, FakeDisplay.modeHeight = c.height, FakeDisplay.modeBits = c.bits;
    FakeDisplay.modeSticks = c.modeSticks;
    // Each SetDisplayMode of ours raises its own change notice, and NoteDisplayChange returns
    // whether that arms another check.
    FakeDisplay.onSetDisplayMode = [] { checksPosted += NoteDisplayChange() ? 1 : 0; };
    checksPosted = NoteDisplayChange() ? 1 : 0;   // the change that starts it
    ASSERT_EQ(checksPosted, 1);
    // Handles posted checks one at a time, at most ten, so a loop of mode changes fails the test
    // instead of hanging it.
    for (int round = 0; checksPosted > 0 && round < 10; ++round) {
      --checksPosted;
      const std::size_t before = FakeDisplay.log.size();
      ReclaimDisplayMode();
      const bool set = std::count(FakeDisplay.log.begin() + before, FakeDisplay.log.end(), "SetDisplayMode 640 480 8 75 0");
      // In the late case our change is noted only after ReclaimDisplayMode has returned, outside
      // the call that made it.
      if (set && c.lateMessage) checksPosted += NoteDisplayChange() ? 1 : 0;   // after the call returned
    }
    EXPECT_EQ(checksPosted, 0);
    EXPECT_EQ(std::count(FakeDisplay.log.begin(), FakeDisplay.log.end(), "SetDisplayMode 640 480 8 75 0"), c.sets);
    // The form without arguments reads the current mode through GetDisplayMode before anything
    // else.
    EXPECT_EQ(FakeDisplay.log.front(), "GetDisplayMode size=" + kDescSize);
    const std::size_t calls = FakeDisplay.log.size();
    // With every check handled, the call returns before asking for the mode.
    ReclaimDisplayMode();   // nothing armed any more: not even a look
    EXPECT_EQ(FakeDisplay.log.size(), calls);
  }
}

// The restore runs on a thread of its own; when it sends our window a message
// (as a focus change does) and waits for the answer, the wait answers it
// instead of sitting out its bound, so the box comes at once.
TEST_F(DisplayDeviceFakeTest, ARestoreThatSendsTheWindowAMessageIsAnsweredWhileWaiting) {
  // Static so the capture-less callback can reach the window.
  static HWND target;
  target = window;
  Ready(0, 32, 32);
  FakeDisplay.onRestoreDisplayMode = [] {
    SendMessageA(target, WM_NULL, 0, 0);
    FakeDisplay.log.push_back("answered");
  };
  // SendMessageA in the callback returns only once the message is handled. So "answered" in the
  // log means RestoreVideoMode's wait handled the message before it returned.
  RestoreVideoMode();
  EXPECT_EQ(FakeDisplay.log, (Log{"RestoreDisplayMode", "answered"}));
}

// Both the fatal-error restore and a normal shut-down set desktopModeWanted, which the reclaim
// test above shows blocks any later reclaim.
TEST_F(DisplayDeviceFakeTest, GivingTheModeBackIsForGood) {
  for (const bool fatal : {true, false}) {
    InstallFakeDirectDraw();
    Ready(0, 32, 32);
    DisplayDevice.desktopModeWanted = 0;
    if (fatal) {
      RestoreVideoMode();
    } else {
      ShutDownDisplay();
    }
    EXPECT_EQ(DisplayDevice.desktopModeWanted, 1u) << (fatal ? "fatal error" : "shutdown");
  }
}

// The fake fails every Blt, yet neither call ends in FatalError; the vertical-blank wait is logged
// with flag 1 and no event handle.
TEST_F(DisplayDeviceFakeTest, VerticalBlankAndClearScreenIgnoreTheirResults) {
  Ready(1, 0, 32);
  FakeDisplay.failingCall = "Blt";
  WaitVerticalBlank();
  ClearScreen();
  EXPECT_EQ(FakeDisplay.log, (Log{"WaitForVerticalBlank 1 null",
                                  "Blt primary source=null sourceRect=null flags=0x1000400 fx.size=" + kFxSize +
                                      " fx.fill=0"}));
}

}  // namespace
