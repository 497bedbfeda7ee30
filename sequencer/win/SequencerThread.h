#pragma once
#include <windows.h>

// Worker thread routine started by the spine; the parameter is the main
// window (HWND), which the worker's messages are posted to.
DWORD WINAPI SequencerThread(LPVOID mainWindow);
