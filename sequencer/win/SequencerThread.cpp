#include "sequencer/win/SequencerThread.h"

#include "sequencer/Sequencer.h"
#include "sequencer/SequencerPlatform.h"
#include "shell/win/ShellState.h"

void PlatformSleep(std::uint32_t ms) { Sleep(ms); }
std::uint32_t PlatformTickCount() { return GetTickCount(); }
void PostToMainWindow(unsigned message) { PostMessageA(mainWindow, message, 0, 0); }

DWORD WINAPI SequencerThread(LPVOID) { return RunSequencer(); }
