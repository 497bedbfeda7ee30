#pragma once
#include <cstdint>

// The body of the worker thread: the whole demo. Returns 0 when the worker
// has ended (after WM_DEMO_ENDED was posted).
std::uint32_t RunSequencer();
