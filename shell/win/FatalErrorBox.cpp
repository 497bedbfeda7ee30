#include "shell/win/ShellState.h"

void ShowFatalErrorBox(const char* text) {
  MessageBoxA(mainWindow, text, kMainWindowCaption, MB_OK);
  ExitProcess(0);
}
