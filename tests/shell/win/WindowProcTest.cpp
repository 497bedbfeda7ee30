// The main window procedure driven with real messages on a real window:
// menu marks, RunSettings, ControlFlags, client sizes and the engine calls.
#include <gtest/gtest.h>

#include <tuple>

#include "resources/ResourceIds.h"
#include "sequencer/ControlFlags.h"
#include "shell/RunSettings.h"
#include "shell/win/ShellState.h"
#include "shell/win/WindowProc.h"
#include "tests/shell/win/FakeDemo.h"

namespace {

class WindowProcTest : public ::testing::Test {
 protected:
  // Registered once for the suite; each test then creates its own window.
  static void SetUpTestSuite() {
    instanceHandle = GetModuleHandleA(nullptr);
    RegisterMainWindowClass();
  }

  // The window procedure works on globals, so all shared state is reset first. Each test then
  // starts windowed at volume 50, with a shown window of 320 by 200 client pixels and with
  // optionsMenu taken from the resource menu bar, where the procedure reads and sets its checks
  // and gray marks.
  void SetUp() override {
    ResetRunSettings();
    ResetControlFlags();
    ResetViewState();
    ResetFakeDemo();
    RunSettings.windowed = 1;
    currentVolume = 50;
    ASSERT_NE(CreateMainWindow(), nullptr);
    menuBar = LoadMenuA(instanceHandle, MAKEINTRESOURCEA(IDM_OPTIONS));
    optionsMenu = GetSubMenu(menuBar, 0);
    ASSERT_NE(optionsMenu, nullptr);
    SetClientSize(320, 200);
    ShowWindow(mainWindow, SW_SHOW);
  }

  // Draining the queue removes leftovers such as the WM_QUIT posted when a test ends the window,
  // so they cannot reach the next test.
  void TearDown() override {
    if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
    DestroyMenu(menuBar);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
  }

  static LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(mainWindow, message, wParam, lParam);
  }
  static void Keys(const char* keys) {
    // Each character is sent as its own virtual-key code, which matches for upper-case letters;
    // the procedure must return 0 for every key it handles.
    for (const char* key = keys; *key != '\0'; ++key) EXPECT_EQ(Send(WM_KEYDOWN, static_cast<WPARAM>(*key)), 0);
  }
  static UINT State(UINT id) { return GetMenuState(optionsMenu, id, MF_BYCOMMAND); }
  static bool Checked(UINT id) { return (State(id) & MF_CHECKED) != 0; }
  static bool Grayed(UINT id) { return (State(id) & MF_GRAYED) != 0; }
  static SIZE Client() {
    RECT client{};
    GetClientRect(mainWindow, &client);
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    return {client.right, client.bottom};
  }
  static LONG Style() { return GetWindowLongA(mainWindow, GWL_STYLE); }
  static bool Topmost() { return (GetWindowLongA(mainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  // A frame here means both the full caption and a sizing border.
  static bool HasFrame() { return (Style() & WS_CAPTION) == WS_CAPTION && (Style() & WS_THICKFRAME) != 0; }

  HMENU menuBar = nullptr;
};

TEST_F(WindowProcTest, SizeKeysSetClientSizesAndWmSizeKeepsTheMarks) {
  Keys("D");
  EXPECT_EQ(Client().cx, 640);
  EXPECT_EQ(Client().cy, 400);
  EXPECT_FALSE(Checked(IDC_SINGLE_SIZE));
  EXPECT_TRUE(Checked(IDC_DOUBLE_SIZE));
  Keys("S");
  EXPECT_EQ(Client().cx, 320);
  EXPECT_EQ(Client().cy, 200);
  EXPECT_TRUE(Checked(IDC_SINGLE_SIZE));
  EXPECT_FALSE(Checked(IDC_DOUBLE_SIZE));
  // Any other size, also one reached by dragging, clears both.
  SetClientSize(500, 300);
  EXPECT_FALSE(Checked(IDC_SINGLE_SIZE));
  EXPECT_FALSE(Checked(IDC_DOUBLE_SIZE));
  // A WM_SIZE reporting 640 by 400 sets the double-size mark again, whatever caused the size.
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
  EXPECT_TRUE(Checked(IDC_DOUBLE_SIZE));
  // From a maximised window the size commands un-maximise first.
  ShowWindow(mainWindow, SW_MAXIMIZE);
  Keys("S");
  EXPECT_FALSE(IsZoomed(mainWindow));
  EXPECT_EQ(Client().cx, 320);
}

TEST_F(WindowProcTest, BorderlessViewFromANormalWindowAndBack) {
  SetClientSize(640, 400);
  RECT before{};
  GetWindowRect(mainWindow, &before);
  // F on a normal window removes the frame, maximises the window and makes it topmost.
  // Always-on-top is checked and grayed, and aspect ratio is grayed, so their keys do nothing
  // while the view lasts.
  Keys("F");
  EXPECT_FALSE(HasFrame());
  EXPECT_TRUE(IsZoomed(mainWindow));
  EXPECT_TRUE(Topmost());
  EXPECT_TRUE(Checked(IDC_BORDERLESS));
  EXPECT_TRUE(Checked(IDC_ALWAYS_ON_TOP));
  EXPECT_TRUE(Grayed(IDC_ALWAYS_ON_TOP));
  EXPECT_TRUE(Grayed(IDC_ASPECT_RATIO));
  Keys("TA");   // grayed: no effect
  EXPECT_TRUE(Topmost());
  EXPECT_TRUE(IsZoomed(mainWindow));
  // Leaving the view restores the frame, the normal placement, the non-topmost state and the
  // marks, with the same corner and client size as before.
  Keys("F");
  EXPECT_TRUE(HasFrame());
  EXPECT_FALSE(IsZoomed(mainWindow));
  EXPECT_FALSE(Topmost());
  EXPECT_FALSE(Checked(IDC_ALWAYS_ON_TOP));
  EXPECT_FALSE(Grayed(IDC_ALWAYS_ON_TOP));
  EXPECT_FALSE(Grayed(IDC_ASPECT_RATIO));
  EXPECT_FALSE(Checked(IDC_BORDERLESS));
  RECT after{};
  GetWindowRect(mainWindow, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(Client().cx, 640);
  EXPECT_EQ(Client().cy, 400);
}

TEST_F(WindowProcTest, BorderlessViewFromAMaximisedTopmostWindowKeepsBoth) {
  Keys("T");
  EXPECT_TRUE(Topmost());
  ShowWindow(mainWindow, SW_MAXIMIZE);
  // Entering and leaving keeps the window maximised and topmost, because both held before
  // entering; ViewState records that as wasMaximized 1 and forcedTopmost 0.
  Keys("FF");
  EXPECT_TRUE(IsZoomed(mainWindow));
  EXPECT_TRUE(HasFrame());
  EXPECT_TRUE(Topmost());
  EXPECT_TRUE(Checked(IDC_ALWAYS_ON_TOP));
  EXPECT_EQ(ViewState.wasMaximized, 1u);
  EXPECT_EQ(ViewState.forcedTopmost, 0u);
  // S and D leave the view, un-maximise and size.
  Keys("FD");
  EXPECT_FALSE(Checked(IDC_BORDERLESS));
  EXPECT_TRUE(HasFrame());
  EXPECT_FALSE(IsZoomed(mainWindow));
  EXPECT_EQ(Client().cx, 640);
  EXPECT_EQ(Client().cy, 400);
}

TEST_F(WindowProcTest, AspectRatioTakesTheDesktopProportions) {
  SetClientSize(640, 400);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  Keys("A");
  EXPECT_EQ(Client().cx, 640);
  // The width is kept and the height follows the desktop proportions by integer division: a 1920
  // by 1080 desktop gives 640 * 1080 / 1920 = 360.
  EXPECT_EQ(Client().cy, 640 * desktop.bottom / desktop.right);
  ShowWindow(mainWindow, SW_MAXIMIZE);
  const SIZE maximised = Client();
  // On a maximised window, A leaves the client height unchanged.
  Keys("A");
  EXPECT_EQ(Client().cy, maximised.cy);
}

TEST_F(WindowProcTest, VolumeBoundsAndMute) {
  struct Case {
    std::uint32_t start;
    const char* keys;   // + and - stand for the keypad keys
    std::uint32_t volume;
    std::vector<std::uint32_t> heard;
  };
  const Case cases[] = {
      {100, "+", 100, {100}},
      {97, "+", 100, {100}},
      {3, "-", 0, {0}},
      {0, "-", 0, {0}},
      {5, "-", 0, {0}},
      {50, "+-", 50, {55, 50}},
      // Changes while muted are heard only when unmuting.
      {50, "M++M", 60, {0, 60}},
      {50, "M-M-", 40, {0, 45, 40}},
  };
  for (const Case& c : cases) {
    ResetFakeDemo();
    // Mute is held in the menu mark, so each case starts unmuted. Volume steps by 5 and is clamped
    // to 0..100, and each step is sent to the engine even when the clamp leaves the volume as it
    // was, for example 97 + 5 gives 100.
    CheckMenuItem(optionsMenu, IDC_MUTE, MF_BYCOMMAND | MF_UNCHECKED);
    currentVolume = c.start;
    for (const char* key = c.keys; *key != '\0'; ++key) {
      Send(WM_KEYDOWN, *key == '+' ? VK_ADD : *key == '-' ? VK_SUBTRACT : static_cast<WPARAM>(*key));
    }
    EXPECT_EQ(currentVolume, c.volume) << c.start << " " << c.keys;
    EXPECT_EQ(FakeDemo.volumes, c.heard) << c.start << " " << c.keys;
  }
}

// A held key comes again and again with bit 30 set: the key was already down.
constexpr LPARAM kHeld = 0x40000001;

TEST_F(WindowProcTest, AHeldToggleActsOncePerPress) {
  struct Case {
    std::uint32_t windowed;
    WPARAM key;
  };
  const Case cases[] = {
      {1, 'P'}, {1, VK_PAUSE}, {1, 'M'}, {1, 'F'}, {1, 'T'}, {0, 'P'}, {0, 'M'}, {0, VK_MULTIPLY},
  };
  const auto toggles = [] {
    // Gathers every state that any of the toggle keys changes, so one comparison shows that a
    // press changed something, a held repeat changed nothing and a second press restored
    // everything.
    return std::tuple{ControlFlags.pauseRequested.load(), Checked(IDC_PAUSE), Checked(IDC_MUTE),
                      Checked(IDC_BORDERLESS), Topmost(), RunSettings.stretchToFit.load()};
  };
  for (const Case& c : cases) {
    RunSettings.windowed = c.windowed;
    const auto before = toggles();
    Send(WM_KEYDOWN, c.key);
    const auto pressed = toggles();
    EXPECT_NE(pressed, before) << c.key;
    // kHeld marks the repeat; the next send without it counts as a fresh press.
    Send(WM_KEYDOWN, c.key, kHeld);
    EXPECT_EQ(toggles(), pressed) << c.key << " held";
    Send(WM_KEYDOWN, c.key);
    EXPECT_EQ(toggles(), before) << c.key << " pressed again";
  }
}

TEST_F(WindowProcTest, AHeldVolumeOrScaleKeyKeepsStepping) {
  struct Case {
    std::uint32_t windowed;
    WPARAM key;
    std::uint32_t start;   // the volume, or both scales
    std::uint32_t (*read)();
    std::uint32_t afterPressAndTwoRepeats;
  };
  const auto volume = [] { return currentVolume; };
  const auto scaleX = [] { return RunSettings.scaleX.load(); };
  const auto scaleY = [] { return RunSettings.scaleY.load(); };
  // Volume moves 5 on each message, repeats included, so 50 ends at 65 or 35. Scales move 1 within
  // 1..5, so 1 ends at 4 and 5 ends at 2.
  const Case cases[] = {
      {1, VK_ADD, 50, volume, 65},  {1, VK_SUBTRACT, 50, volume, 35}, {0, VK_PRIOR, 1, scaleX, 4},
      {0, VK_NEXT, 5, scaleX, 2},   {0, VK_HOME, 1, scaleY, 4},       {0, VK_END, 5, scaleY, 2},
  };
  for (const Case& c : cases) {
    RunSettings.windowed = c.windowed;
    RunSettings.maxScaleX = RunSettings.maxScaleY = 5;
    currentVolume = RunSettings.scaleX = RunSettings.scaleY = c.start;
    Send(WM_KEYDOWN, c.key);
    Send(WM_KEYDOWN, c.key, kHeld);
    Send(WM_KEYDOWN, c.key, kHeld);
    EXPECT_EQ(c.read(), c.afterPressAndTwoRepeats) << c.key;
  }
}

TEST_F(WindowProcTest, GrayedMusicItemsIgnoreTheirKeysButNotTheMenu) {
  // Graying the items by hand stands in for a run with music off.
  for (UINT id : {IDC_MUTE, IDC_VOLUME_UP, IDC_VOLUME_DOWN}) EnableMenuItem(optionsMenu, id, MF_BYCOMMAND | MF_GRAYED);
  Send(WM_KEYDOWN, VK_ADD);
  Send(WM_KEYDOWN, VK_SUBTRACT);
  Keys("M");
  EXPECT_EQ(currentVolume, 50u);
  EXPECT_TRUE(FakeDemo.volumes.empty());
  EXPECT_FALSE(Checked(IDC_MUTE));
  // The main keyboard's plus and minus are not volume keys.
  Send(WM_KEYDOWN, VK_OEM_PLUS);
  Send(WM_KEYDOWN, VK_OEM_MINUS);
  EXPECT_TRUE(FakeDemo.volumes.empty());
  Send(WM_COMMAND, IDC_VOLUME_UP);   // commands themselves never look at gray marks
  EXPECT_EQ(currentVolume, 55u);
}

TEST_F(WindowProcTest, PauseRequestAndTheWorkersPauseAndResume) {
  Keys("P");
  EXPECT_EQ(ControlFlags.pauseRequested.load(), kRequestSet);
  EXPECT_TRUE(Checked(IDC_PAUSE));
  EXPECT_EQ(FakeDemo.stops, 0);   // the music waits for the worker's message
  // WM_DEMO_PAUSE reads the engine position, saves it in savedMusicPosition and stops the music,
  // so the position is set before the message.
  FakeDemo.position = 0x00200007;
  EXPECT_EQ(Send(WM_DEMO_PAUSE), 0);
  EXPECT_EQ(ControlFlags.savedMusicPosition.load(), 0x00200007u);
  EXPECT_EQ(FakeDemo.stops, 1);
  Send(WM_KEYDOWN, VK_PAUSE);
  EXPECT_EQ(ControlFlags.pauseRequested.load(), 0u);
  EXPECT_FALSE(Checked(IDC_PAUSE));
  // The engine now answers 0, so the resume must play from the saved position, passing flags -1
  // and reset 0.
  FakeDemo.position = 0;
  EXPECT_EQ(Send(WM_DEMO_RESUME), 0);
  ASSERT_EQ(FakeDemo.plays.size(), 1u);
  EXPECT_EQ(FakeDemo.plays[0].position, 0x00200007u);
  EXPECT_EQ(FakeDemo.plays[0].flags, -1);
  EXPECT_EQ(FakeDemo.plays[0].reset, 0);
}

TEST_F(WindowProcTest, QuitIsOnlyRequestedUntilTheWorkerEnds) {
  Keys("P");
  // Escape and WM_CLOSE each only set quitRequested and return 0. The window survives until
  // WM_DEMO_ENDED destroys it, which leaves a WM_QUIT with code 0 in the queue.
  EXPECT_EQ(Send(WM_KEYDOWN, VK_ESCAPE), 0);
  EXPECT_EQ(ControlFlags.quitRequested.load(), kRequestSet);
  ControlFlags.quitRequested = 0;
  EXPECT_EQ(Send(WM_CLOSE), 0);
  EXPECT_EQ(ControlFlags.quitRequested.load(), kRequestSet);
  EXPECT_TRUE(IsWindow(mainWindow));
  Send(WM_DEMO_ENDED);
  EXPECT_FALSE(IsWindow(mainWindow));
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowProcTest, BothMouseButtonsRequestTheHiddenPicture) {
  RunSettings.windowed = 0;   // no popup menu in exclusive fullscreen
  struct Case { UINT message; WPARAM buttons; std::uint32_t requested; };
  // The wParam button bits, not the message, decide: only a press with both buttons held sets the
  // request.
  const Case cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 1},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, 1},
  };
  for (const Case& c : cases) {
    ControlFlags.hiddenPictureRequested = 0;
    EXPECT_EQ(Send(c.message, c.buttons), 0);
    EXPECT_EQ(ControlFlags.hiddenPictureRequested.load(), c.requested) << c.message << " " << c.buttons;
  }
}

// Where the popup menu stood while it was open; the timer closes it again,
// from inside the menu's own message loop.
POINT popupAt{-1, -1};
// The timer is killed first so it fires once. The popup is found by the system menu class, and its
// corner is recorded only when it is visible, before EndMenu closes it.
void CALLBACK ClosePopupMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND menu = FindWindowA("#32768", nullptr);
  if (menu != nullptr && IsWindowVisible(menu)) {
    RECT rect{};
    GetWindowRect(menu, &rect);
    popupAt = {rect.left, rect.top};
  }
  EndMenu();
}

TEST_F(WindowProcTest, RightButtonInAWindowOpensThePopupAtTheClickAndRepaintsAfter) {
  struct Case { WPARAM buttons; std::uint32_t requested; };
  const Case cases[] = {{MK_RBUTTON, 0}, {MK_RBUTTON | MK_LBUTTON, 1}};
  for (const Case& c : cases) {
    ControlFlags.hiddenPictureRequested = 0;
    popupAt = {-1, -1};
    // Validating first means any update region found afterwards was made by the procedure itself.
    ValidateRect(mainWindow, nullptr);
    POINT click{100, 80};
    ClientToScreen(mainWindow, &click);
    // The timer must be set before the send, because SendMessageA returns only after the popup
    // menu has closed.
    SetTimer(nullptr, 0, 100, ClosePopupMenu);
    EXPECT_EQ(Send(WM_RBUTTONDOWN, c.buttons, MAKELPARAM(100, 80)), 0);
    EXPECT_EQ(popupAt.x, click.x) << c.buttons;
    EXPECT_EQ(popupAt.y, click.y) << c.buttons;
    EXPECT_EQ(ControlFlags.hiddenPictureRequested.load(), c.requested) << c.buttons;
    EXPECT_TRUE(GetUpdateRect(mainWindow, nullptr, FALSE)) << "the picture is not presented again";
  }
}

TEST_F(WindowProcTest, FullscreenKeysScaleAndStretchThenPresentAgain) {
  RunSettings.windowed = 0;
  struct Case {
    WPARAM key;
    std::uint32_t scaleX, scaleY, stretch;   // before
    std::uint32_t newScaleX, newScaleY, newStretch;
    char axis;   // the scaled size the key writes: X width, Y height, or neither
  };
  // maxScaleX 3, maxScaleY 2 throughout.
  const Case cases[] = {
      {VK_PRIOR, 2, 2, 0, 3, 2, 0, 'X'},    {VK_PRIOR, 3, 2, 0, 3, 2, 0, 'X'}, {VK_NEXT, 2, 2, 0, 1, 2, 0, 'X'},
      {VK_NEXT, 1, 2, 0, 1, 2, 0, 'X'},     {VK_HOME, 1, 1, 0, 1, 2, 0, 'Y'},  {VK_HOME, 1, 2, 0, 1, 2, 0, 'Y'},
      {VK_END, 3, 2, 0, 3, 1, 0, 'Y'},      {VK_END, 3, 1, 0, 3, 1, 0, 'Y'},   {VK_MULTIPLY, 2, 2, 0, 2, 2, 1, '-'},
      {VK_MULTIPLY, 2, 2, 1, 2, 2, 0, '-'}, {VK_PRIOR, 1, 1, 1, 2, 1, 1, 'X'},
  };
  // Only the axis a key changed is written; the other scaled size keeps
  // whatever it held (a marker here), as the worker may be reading it.
  constexpr std::uint32_t kUntouched = 12345;
  // PageUp and PageDown step scaleX, and Home and End step scaleY, by 1 within 1..max. The changed
  // axis writes its scaled size as the scale times 320 or 200, so scaleX 3 gives 960. Multiply
  // toggles stretchToFit.
  for (const Case& c : cases) {
    ResetFakeDemo();
    RunSettings.maxScaleX = 3;
    RunSettings.maxScaleY = 2;
    RunSettings.scaleX = c.scaleX;
    RunSettings.scaleY = c.scaleY;
    RunSettings.stretchToFit = c.stretch;
    RunSettings.scaledWidth = kUntouched;
    RunSettings.scaledHeight = kUntouched;
    EXPECT_EQ(Send(WM_KEYDOWN, c.key), 0);
    EXPECT_EQ(RunSettings.scaleX.load(), c.newScaleX) << c.key << " from " << c.scaleX;
    EXPECT_EQ(RunSettings.scaleY.load(), c.newScaleY) << c.key << " from " << c.scaleY;
    EXPECT_EQ(RunSettings.scaledWidth.load(), c.axis == 'X' ? c.newScaleX * 320 : kUntouched) << c.key;
    EXPECT_EQ(RunSettings.scaledHeight.load(), c.axis == 'Y' ? c.newScaleY * 200 : kUntouched) << c.key;
    EXPECT_EQ(RunSettings.stretchToFit.load(), c.newStretch);
    // Every key presents the picture again, as a vertical-blank wait, a clear and a present, in
    // that order.
    EXPECT_EQ(FakeDemo.presentation, "VCP") << c.key;
  }
}

TEST_F(WindowProcTest, EachModeIgnoresTheOthersKeys) {
  // A window: the presentation keys do nothing.
  RunSettings.scaleX = RunSettings.scaleY = RunSettings.maxScaleX = RunSettings.maxScaleY = 1;
  for (WPARAM key : {VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_MULTIPLY}) Send(WM_KEYDOWN, key);
  // Still the 0 left by ResetRunSettings, so no scaled size was written.
  EXPECT_EQ(RunSettings.scaledWidth.load(), 0u);
  EXPECT_EQ(RunSettings.stretchToFit.load(), 0u);
  EXPECT_EQ(FakeDemo.presentation, "");
  // Exclusive fullscreen: the window commands do nothing; WM_SIZE is not marked.
  RunSettings.windowed = 0;
  Keys("DFAT");
  EXPECT_EQ(Client().cx, 320);
  EXPECT_EQ(Style() & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(Topmost());
  EXPECT_FALSE(Checked(IDC_BORDERLESS));
  EXPECT_FALSE(Checked(IDC_ALWAYS_ON_TOP));
  // In exclusive fullscreen a WM_SIZE of 640 by 400 sets no size mark.
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
  EXPECT_FALSE(Checked(IDC_DOUBLE_SIZE));
  Keys("P");   // pause and Escape work in both modes
  EXPECT_EQ(ControlFlags.pauseRequested.load(), kRequestSet);
  Send(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(ControlFlags.quitRequested.load(), kRequestSet);
}

TEST_F(WindowProcTest, PaintPresentsInAWindowWithoutBeginPaint) {
  InvalidateRect(mainWindow, nullptr, FALSE);
  Send(WM_PAINT);
  EXPECT_EQ(FakeDemo.presentation, "P");
  // The update region is empty afterwards even without BeginPaint, so no further WM_PAINT follows.
  EXPECT_FALSE(GetUpdateRect(mainWindow, nullptr, FALSE));
  RunSettings.windowed = 0;
  ResetFakeDemo();
  InvalidateRect(mainWindow, nullptr, FALSE);
  Send(WM_PAINT);
  // In exclusive fullscreen WM_PAINT presents nothing.
  EXPECT_EQ(FakeDemo.presentation, "");
}

}  // namespace
