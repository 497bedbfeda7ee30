#include "sequencer/ControlFlags.h"
#include "shell/win/ShellState.h"

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) ControlFlags.quitRequested.store(kRequestSet);
      return 0;
    case WM_CLOSE:
      ControlFlags.quitRequested.store(kRequestSet);   // the worker ends the run
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_DEMO_ENDED:
      DestroyWindow(mainWindow);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
