#include "shell/win/FatalErrorBox.h"

#include "shell/FatalError.h"
#include "shell/win/ShellState.h"

namespace {
HWND boxOwner;
}  // namespace

void SetFatalErrorBoxOwner(HWND owner) { boxOwner = owner; }

void TellFatalError(const char* text) {
  MessageBoxA(boxOwner, text, kMainWindowCaption, MB_OK);
  ExitProcess(0);
}
