// Looks into the running demo from a second process and prints what it
// finds, one "key value" line each, for the end-to-end scripts to compare:
//   probe dialog   the setup dialog's boxes, lists and enabled controls
//   probe window   the main window's client size, frame, placement, z-order
//   probe menu     whether a popup menu is open, and where
//   probe screen   the size of the screen (the desktop's display mode)
//   probe close T  asks every top-level window whose title contains T to close
//   probe position where the demo's music is: "position ORDER ROW"
//   probe positions FILE MS  asks for the position every 2 ms for MS
//                  milliseconds; at each change of row prints the look before
//                  it and the first at the new row ("last"/"first BEFORE AFTER
//                  ORDER ROW T0 T1"), BEFORE and AFTER being FILE's size in
//                  bytes and T0 and T1 the wall clock (Unix seconds) just
//                  before and after the question
//   probe away MS  takes the focus from the demo with a window of its own,
//                  holds it MS milliseconds, then gives it back
//   probe escape   Escape to the demo's window, wherever the focus is
//   probe desktop  puts the desktop's display mode back
//   probe mode W H MS  changes the display mode to WxH from this process,
//                  holds it MS milliseconds, puts the desktop's mode back and
//                  hands the focus to the demo as Alt+Tab does
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBoxes[] = {1010, 1003, 1009, 1008};
constexpr int kControls[] = {1002, 1014, 1015, 1003, 1007, 1013, 1, 1006, 1004, 1011};
constexpr int kLists[] = {1002, 1014, 1015};
constexpr int kClickable[] = {1, 1006, 1004, 1011, 1002, 1014, 1015, 1003, 1010, 1009, 1008};

int ProbeDialog() {
  HWND dialog = FindWindowA(nullptr, "Pomelira / bLIX");
  if (dialog == nullptr) return 2;
  for (int id : kBoxes) std::printf("checked %d %u\n", id, IsDlgButtonChecked(dialog, id));
  for (int id : kControls) std::printf("enabled %d %d\n", id, IsWindowEnabled(GetDlgItem(dialog, id)) ? 1 : 0);
  for (int id : kClickable) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);   // screen coordinates, as the pointer uses them
    std::printf("center %d %ld %ld\n", id, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  RECT frame{};
  GetWindowRect(dialog, &frame);
  std::printf("closebox %ld %ld\n", frame.right - GetSystemMetrics(SM_CXFIXEDFRAME) - GetSystemMetrics(SM_CXSIZE) / 2,
              frame.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
  for (int id : kLists) {
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    std::printf("selected %d %ld\n", id, static_cast<long>(SendMessageA(list, CB_GETCURSEL, 0, 0)));
    for (LRESULT i = 0; i < count; ++i) {
      // Wide text: only that form is carried whole between processes.
      wchar_t text[64] = {};
      if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) < 64) SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      std::printf("entry %d %ld [%ls]\n", id, static_cast<long>(i), text);
    }
  }
  return 0;
}

int ProbeWindow() {
  HWND window = FindWindowA("PomeliraWinClass", nullptr);
  if (window == nullptr) return 2;
  RECT client{};
  GetClientRect(window, &client);
  RECT outer{};
  GetWindowRect(window, &outer);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  std::printf("visible %d\n", IsWindowVisible(window) ? 1 : 0);
  std::printf("client %ldx%ld\n", client.right, client.bottom);
  std::printf("outer %ld,%ld,%ldx%ld\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("clientorigin %ld,%ld\n", origin.x, origin.y);
  std::printf("frame %d\n", (style & WS_CAPTION) == WS_CAPTION ? 1 : 0);
  std::printf("popup %d\n", (style & WS_POPUP) != 0 ? 1 : 0);
  std::printf("zoomed %d\n", IsZoomed(window) ? 1 : 0);
  std::printf("iconic %d\n", IsIconic(window) ? 1 : 0);
  std::printf("topmost %d\n", (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? 1 : 0);
  return 0;
}

// A popup menu is a top-level window of the system's menu class.
int ProbeMenu() {
  HWND menu = FindWindowA("#32768", nullptr);
  const bool open = menu != nullptr && IsWindowVisible(menu);
  std::printf("menu %d\n", open ? 1 : 0);
  if (open) {
    RECT rect{};
    GetWindowRect(menu, &rect);
    std::printf("menuat %ld,%ld\n", rect.left, rect.top);
  }
  return 0;
}

int ProbeScreen() {
  std::printf("screen %dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return 0;
}

BOOL CALLBACK CloseIfTitled(HWND window, LPARAM part) {
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (std::strstr(title, reinterpret_cast<const char*>(part)) != nullptr) {
    std::printf("closed [%s]\n", title);
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

// The demo answers this message with its music position (shell/win/WindowProc.h).
constexpr UINT kPositionMessage = 0x503;

HWND DemoWindow() { return FindWindowA("PomeliraWinClass", nullptr); }

// The scripts' patience factor (an emulated CPU answers slowly) scales how
// long the demo may take to answer.
DWORD AnswerWaitMs() {
  const char* patience = std::getenv("POMELIRA_E2E_PATIENCE");
  const int factor = patience != nullptr ? std::atoi(patience) : 1;
  return 5000 * static_cast<DWORD>(factor > 1 ? factor : 1);
}

bool AskPosition(DWORD_PTR* position) {
  HWND demo = DemoWindow();
  return demo != nullptr &&
         SendMessageTimeoutA(demo, kPositionMessage, 0, 0, SMTO_ABORTIFHUNG, AnswerWaitMs(), position) != 0;
}

int ProbePosition() {
  DWORD_PTR position = 0;
  if (!AskPosition(&position)) return 2;
  std::printf("position %lu %lu\n", static_cast<unsigned long>(LOWORD(position)),
              static_cast<unsigned long>(HIWORD(position)));
  return 0;
}

long long FileBytes(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Under Wine the system time is the host's clock to the microsecond.
double UnixSeconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;
}

// A recording of what is heard grows as it is heard: its size and the clock
// on both sides of one question place the heard position, however long this
// process took to start. The looks at a change of row tell whether the
// demo's row changed when the heard one did.
int ProbePositions(const char* recording, DWORD ms) {
  struct Look {
    long long before = 0, after = 0;
    double start = 0, end = 0;
    DWORD_PTR position = 0;
  };
  const auto say = [](const char* kind, const Look& look) {
    std::printf("%s %lld %lld %lu %lu %.6f %.6f\n", kind, look.before, look.after,
                static_cast<unsigned long>(LOWORD(look.position)), static_cast<unsigned long>(HIWORD(look.position)),
                look.start, look.end);
  };
  Look last;
  bool any = false;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    Look look;
    look.start = UnixSeconds();
    look.before = FileBytes(recording);
    if (!AskPosition(&look.position)) return 2;
    look.after = FileBytes(recording);
    look.end = UnixSeconds();
    if (look.before < 0 || look.after < 0) return 2;
    if (any && look.position != last.position) {
      say("last", last);
      say("first", look);
      std::fflush(stdout);
    }
    last = look;
    any = true;
    Sleep(2);
  }
  return 0;
}

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
}

// What a user does with Alt+Tab: another program's window comes to the front
// and takes the focus; later the demo's window is brought back.
int ProbeAway(DWORD ms) {
  HWND demo = DemoWindow();
  if (demo == nullptr) return 2;
  HWND other = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "probe away", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (other == nullptr) return 2;
  // A user's Alt+Tab always lands; a program's request may be refused while
  // another activation is still settling, so ask again for up to a second.
  for (int attempt = 0; attempt < 10 && GetForegroundWindow() != other; ++attempt) {
    SetForegroundWindow(other);
    PumpFor(100);
  }
  PumpFor(200);
  char title[64] = {};
  GetWindowTextA(GetForegroundWindow(), title, sizeof title);
  std::printf("away %d [%s]\n", GetForegroundWindow() == other ? 1 : 0, title);
  std::fflush(stdout);
  PumpFor(ms > 300 ? ms - 300 : 0);
  DestroyWindow(other);
  SwitchToThisWindow(demo, TRUE);   // Alt+Tab's own call: restores a minimised window too
  PumpFor(300);
  std::printf("back %d\n", GetForegroundWindow() == demo ? 1 : 0);
  return 0;
}

int ProbeModeChange(DWORD width, DWORD height, DWORD ms) {
  HWND demo = DemoWindow();
  if (demo == nullptr) return 2;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = width, mode.dmPelsHeight = height;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  std::printf("changed %ld\n", static_cast<long>(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN)));
  std::fflush(stdout);
  PumpFor(ms);
  std::printf("restored %ld\n", static_cast<long>(ChangeDisplaySettingsA(nullptr, 0)));
  SwitchToThisWindow(demo, TRUE);
  PumpFor(300);
  std::printf("back %d\n", GetForegroundWindow() == demo ? 1 : 0);
  return 0;
}

// Puts the desktop's own display mode back, whatever changed it.
int ProbeDesktopMode() {
  std::printf("restored %ld\n", static_cast<long>(ChangeDisplaySettingsA(nullptr, 0)));
  return 0;
}

int ProbeEscape() {
  HWND demo = DemoWindow();
  if (demo == nullptr) return 2;
  PostMessageA(demo, WM_KEYDOWN, VK_ESCAPE, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) return EnumWindows(CloseIfTitled, reinterpret_cast<LPARAM>(argv[2])) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "away") == 0) return ProbeAway(static_cast<DWORD>(std::atoi(argv[2])));
  if (argc == 5 && std::strcmp(argv[1], "mode") == 0) {
    return ProbeModeChange(static_cast<DWORD>(std::atoi(argv[2])), static_cast<DWORD>(std::atoi(argv[3])),
                           static_cast<DWORD>(std::atoi(argv[4])));
  }
  if (argc == 4 && std::strcmp(argv[1], "positions") == 0) {
    return ProbePositions(argv[2], static_cast<DWORD>(std::atoi(argv[3])));
  }
  if (argc != 2) return 3;
  if (std::strcmp(argv[1], "position") == 0) return ProbePosition();
  if (std::strcmp(argv[1], "escape") == 0) return ProbeEscape();
  if (std::strcmp(argv[1], "dialog") == 0) return ProbeDialog();
  if (std::strcmp(argv[1], "window") == 0) return ProbeWindow();
  if (std::strcmp(argv[1], "menu") == 0) return ProbeMenu();
  if (std::strcmp(argv[1], "screen") == 0) return ProbeScreen();
  if (std::strcmp(argv[1], "desktop") == 0) return ProbeDesktopMode();
  return 3;
}
