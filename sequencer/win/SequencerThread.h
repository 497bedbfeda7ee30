#pragma once
#include <windows.h>

// Worker thread routine started by the spine; the parameter is not used.
DWORD WINAPI SequencerThread(LPVOID parameter);
