#include "shell/win/FatalErrorBox.h"

#include <atomic>

#include "shell/FatalError.h"
#include "shell/win/ShellState.h"

namespace {
HWND boxOwner;
std::atomic<DWORD> tellingThread{0};

// A box disables its owner, and enables it again when dismissed; for an owner
// on another thread each is a message that thread must answer. A window
// thread stuck inside DirectDraw's handling of a focus change never does, so
// a box raised on the worker stands alone, on top of everything.
HWND OwnerOnThisThread() {
  if (boxOwner == nullptr || GetWindowThreadProcessId(boxOwner, nullptr) != GetCurrentThreadId()) return nullptr;
  return boxOwner;
}

[[noreturn]] void EndProcessNow() {
  // Not ExitProcess: that runs the libraries' detach code, which can wait
  // for a lock the other thread holds inside DirectDraw, for ever.
  TerminateProcess(GetCurrentProcess(), 0);
  ExitProcess(0);
}
}  // namespace

void SetFatalErrorBoxOwner(HWND owner) { boxOwner = owner; }

void TellFatalError(const char* text) {
  DWORD none = 0;
  if (!tellingThread.compare_exchange_strong(none, GetCurrentThreadId())) {
    // One box per run. The thread already showing it only gets here through
    // a message handled inside the box's own loop: end at once.
    if (none == GetCurrentThreadId()) EndProcessNow();
    for (;;) Sleep(INFINITE);   // the other thread's box ends the process
  }
  HWND owner = OwnerOnThisThread();
  const UINT style = owner != nullptr ? MB_OK : MB_OK | MB_TOPMOST | MB_SETFOREGROUND;
  MessageBoxA(owner, text, kMainWindowCaption, style);
  EndProcessNow();
}
