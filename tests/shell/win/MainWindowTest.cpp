// The window class and the main window, created for real under Windows/Wine.
#include <gtest/gtest.h>

#include "shell/win/ShellState.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // The class is registered once for the suite, which is enough for the new window each test
  // creates in SetUp.
  static void SetUpTestSuite() {
    instanceHandle = GetModuleHandleA(nullptr);
    RegisterMainWindowClass();
  }
  void SetUp() override { ASSERT_NE(CreateMainWindow(), nullptr); }
  // Destroying the window after each test lets the next CreateMainWindow start from a fresh,
  // hidden window.
  void TearDown() override { DestroyWindow(mainWindow); }

  static SIZE ClientSize() {
    RECT client{};
    GetClientRect(mainWindow, &client);
    return {client.right - client.left, client.bottom - client.top};
  }
};

TEST_F(MainWindowTest, ClassIsRegisteredAsSpecified) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  ASSERT_TRUE(GetClassInfoExA(instanceHandle, kMainWindowClass, &windowClass));
  EXPECT_EQ(windowClass.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(windowClass.lpfnWndProc, MainWindowProc);
  EXPECT_EQ(windowClass.cbClsExtra, 0);
  EXPECT_EQ(windowClass.cbWndExtra, 0);
  EXPECT_EQ(windowClass.hbrBackground, nullptr);
  EXPECT_EQ(windowClass.lpszMenuName, nullptr);
}

TEST_F(MainWindowTest, WindowIsHiddenOverlappedAndCaptioned) {
  char caption[64] = {};
  GetWindowTextA(mainWindow, caption, sizeof caption);
  EXPECT_STREQ(caption, "Pomelira/bLIX");
  const LONG style = GetWindowLongA(mainWindow, GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
  EXPECT_FALSE(IsWindowVisible(mainWindow));
  // WS_EX_WINDOWEDGE is masked out because Windows adds it on its own to captioned windows; no
  // other extended style may be set.
  EXPECT_EQ(GetWindowLongA(mainWindow, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
}

TEST_F(MainWindowTest, SetClientSizeGivesExactClientAreasAndKeepsThePosition) {
  RECT before{};
  GetWindowRect(mainWindow, &before);
  struct Case { LONG style; int width, height; };
  const Case cases[] = {
      {static_cast<LONG>(WS_OVERLAPPEDWINDOW), 320, 200},
      {static_cast<LONG>(WS_OVERLAPPEDWINDOW), 640, 400},
      {static_cast<LONG>(WS_POPUPWINDOW), 320, 200},
      {static_cast<LONG>(WS_OVERLAPPEDWINDOW ^ (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)), 640, 480},
  };
  // Each case changes the style and applies it with SWP_FRAMECHANGED before sizing, so
  // SetClientSize has to work from the frame actually in effect. The cases are a framed window at
  // two sizes, a thin-bordered popup, and an overlapped style with the caption, system menu and
  // sizing frame removed.
  for (const Case& c : cases) {
    SetWindowLongA(mainWindow, GWL_STYLE, c.style);
    SetWindowPos(mainWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SetClientSize(c.width, c.height);
    const SIZE client = ClientSize();
    EXPECT_EQ(client.cx, c.width) << std::hex << c.style;
    EXPECT_EQ(client.cy, c.height) << std::hex << c.style;
    RECT after{};
    GetWindowRect(mainWindow, &after);
    // Only the top-left corner is compared, because the window rectangle itself grows or shrinks
    // with each client size.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
  }
}

}  // namespace
