#include "shell/win/ShellState.h"

#include "resources/ResourceIds.h"
#include "shell/win/FatalErrorBox.h"

HINSTANCE instanceHandle;
HWND mainWindow;
HMENU optionsMenu;
std::uint32_t currentVolume;

void RegisterMainWindowClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instanceHandle;
  windowClass.hIcon = LoadIconA(instanceHandle, MAKEINTRESOURCEA(IDI_POMELIRA));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassExA(&windowClass);   // not tested: creation would fail visibly anyway
}

HWND CreateMainWindow() {
  // Hidden until start-up has set up video output; 320x200 outer size,
  // corrected to a 320x200 client area right after.
  mainWindow = CreateWindowExA(0, kMainWindowClass, kMainWindowCaption, WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, GetDesktopWindow(),
                               nullptr, instanceHandle, nullptr);
  SetFatalErrorBoxOwner(mainWindow);
  return mainWindow;
}

void SetClientSize(std::int32_t width, std::int32_t height) {
  RECT rect{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE));
  const BOOL hasMenu = GetMenu(mainWindow) != nullptr ? 1 : 0;
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE));
  AdjustWindowRectEx(&rect, style, hasMenu, exStyle);
  SetWindowPos(mainWindow, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
