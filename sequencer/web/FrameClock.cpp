#include "sequencer/web/FrameClock.h"

#include <emscripten.h>

#include "sequencer/SequencerPlatform.h"

namespace {
WorkerMessageSink messageSink;
}  // namespace

void SetWorkerMessageSink(WorkerMessageSink sink) { messageSink = sink; }

void PlatformSleep(std::uint32_t ms) { emscripten_sleep(ms); }

// Milliseconds since the page opened; wraps like the Windows tick count.
std::uint32_t PlatformTickCount() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now())); }

void PostToMainWindow(unsigned message) {
  if (messageSink != nullptr) messageSink(message);
}
