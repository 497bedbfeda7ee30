// The two message boxes that end a run, shown by a child process (BoxProbe)
// and inspected from here: caption, text, owner, buttons, and the exit code
// once OK is pressed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "shell/win/ShellState.h"

namespace {

// The probe, ended by the test's failed assertions too: a box left on the
// screen would keep the process alive.
struct Child {
  PROCESS_INFORMATION process{};
  bool started = false;
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Kills the probe with exit code 98 only if it is still running, so a failed assertion cannot
  // leave a box on screen and a live process behind. Both handles from CreateProcessA are closed
  // either way.
  ~Child() {
    if (!started) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 98);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

// Finds the probe next to this test's own executable by replacing everything after the last
// backslash with "shell_box_probe.exe". The path is quoted so spaces in it survive, and the mode
// follows as the single argument.
void Start(const char* mode, Child& child) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string commandLine = path;
  commandLine.replace(commandLine.rfind('\\') + 1, std::string::npos, "shell_box_probe.exe");
  commandLine = "\"" + commandLine + "\" " + mode;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // CreateProcessA may write into its command-line buffer, so the writable data() of a std::string
  // is passed. started records success, so the destructor knows whether there are handles to
  // close.
  child.started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &child.process) != 0;
}

struct Search {
  DWORD processId;
  const char* windowClass;
  HWND found;
};

// EnumWindows calls this for each top-level window: returning TRUE moves on, and returning FALSE
// stops at the first window that belongs to the process and has the class.
BOOL CALLBACK MatchTopLevel(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner != search->processId || std::string(name) != search->windowClass) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindTopLevel(DWORD processId, const char* windowClass) {
  Search search{processId, windowClass, nullptr};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls up to 200 times, 50 ms apart, which is about 10 seconds, because the child needs time to
// start and open its box. A matching window that is not yet visible counts as not shown.
HWND WaitForShownWindow(DWORD processId, const char* windowClass) {
  for (int tries = 0; tries < 200; ++tries) {
    const HWND found = FindTopLevel(processId, windowClass);
    if (found != nullptr && IsWindowVisible(found)) return found;
    Sleep(50);
  }
  return nullptr;
}

std::string TextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::vector<HWND> ButtonsOf(HWND box) {
  std::vector<HWND> buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "Button") buttons.push_back(child);
  }
  return buttons;
}

// One of the box's children shows exactly the text.
bool ShowsText(HWND box, const std::string& text) {
  // Walks only the box's direct children, including its text control, and requires a full match of
  // the text.
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (TextOf(child) == text) return true;
  }
  return false;
}

TEST(MessageBoxTest, EachEndingShowsItsBoxAndExitsWithItsCode) {
  struct Case {
    const char* mode;
    const char* caption;
    const char* text;
    bool ownedByMainWindow;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"fatal", "Pomelira/bLIX", "Lock failed", true, 0},
      {"no-modes", "Error", "No appropriate display modes found", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Child child;
    Start(c.mode, child);
    ASSERT_TRUE(child.started);
    // The message box is looked up by its system dialog class among the child process's top-level
    // windows.
    const HWND box = WaitForShownWindow(child.process.dwProcessId, "#32770");
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(TextOf(box), c.caption);
    EXPECT_TRUE(ShowsText(box, c.text));
    // The child's main window exists, hidden, in both cases.
    const HWND mainWindowOfChild = FindTopLevel(child.process.dwProcessId, kMainWindowClass);
    ASSERT_NE(mainWindowOfChild, nullptr);
    // The fatal ending gives the box the child's main window as owner; the no-modes ending shows
    // it with no owner, although the main window exists.
    EXPECT_EQ(GetWindow(box, GW_OWNER), c.ownedByMainWindow ? mainWindowOfChild : nullptr);
    const std::vector<HWND> buttons = ButtonsOf(box);
    ASSERT_EQ(buttons.size(), 1u) << "MB_OK: one button";
    EXPECT_EQ(GetDlgCtrlID(buttons[0]), IDOK);
    EXPECT_EQ(TextOf(buttons[0]), "OK");
    // The click is posted rather than sent, so this process does not block while the box closes.
    // The child then has 10 seconds to exit.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(buttons[0]));
    ASSERT_EQ(WaitForSingleObject(child.process.hProcess, 10000), WAIT_OBJECT_0) << "still running after OK";
    DWORD exitCode = 0;
    GetExitCodeProcess(child.process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, c.exitCode);
  }
}

}  // namespace
