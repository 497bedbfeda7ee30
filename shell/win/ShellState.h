// Window-thread state of the application shell.
#pragma once
#include <windows.h>
#include <cstdint>

extern HINSTANCE instanceHandle;
extern HWND mainWindow;
extern HMENU optionsMenu;
extern std::uint32_t currentVolume;   // 0..100, window thread only

inline constexpr char kMainWindowClass[] = "PomeliraWinClass";
inline constexpr char kMainWindowCaption[] = "Pomelira/bLIX";

void RegisterMainWindowClass();
HWND CreateMainWindow();
void SetClientSize(std::int32_t width, std::int32_t height);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Popup menu 109 into optionsMenu; with music switched off its mute and
// volume items are grayed for the whole run.
void LoadOptionsMenu();

// The whole run on the window thread: start-up, message loop, shutdown.
// Returns the process exit code.
int RunPomelira();
