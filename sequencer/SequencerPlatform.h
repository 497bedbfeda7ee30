// The sequencer's narrow seam to the platform. Windows: Sleep, GetTickCount,
// PostMessage to the window the worker thread was started with. Host: a virtual clock (tests, the capture).
#pragma once
#include <cstdint>

void PlatformSleep(std::uint32_t ms);
std::uint32_t PlatformTickCount();
void PostToMainWindow(unsigned message);
