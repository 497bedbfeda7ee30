#include "sequencer/win/SequencerThread.h"

#include "sequencer/Sequencer.h"
#include "sequencer/SequencerPlatform.h"
#include "music/win/ThreadName.h"

namespace {
HWND messageWindow;   // set before the worker runs, read only by it
}  // namespace

void PlatformSleep(std::uint32_t ms) { Sleep(ms); }
std::uint32_t PlatformTickCount() { return GetTickCount(); }
void PostToMainWindow(unsigned message) { PostMessageA(messageWindow, message, 0, 0); }

DWORD WINAPI SequencerThread(LPVOID mainWindow) {
  NameThisThread(L"demo worker");
  messageWindow = static_cast<HWND>(mainWindow);
  return RunSequencer();
}
