#include "sequencer/host/VirtualClock.h"

#include "sequencer/SequencerPlatform.h"
#include "video/host/HostDisplay.h"

namespace {
std::uint64_t nowUs;
std::uint32_t refreshHz;
VirtualClockObserver observer;
std::vector<PostedMessage> messages;

void MoveTo(std::uint64_t us) {
  nowUs = us;
  if (observer.clockMoved != nullptr) observer.clockMoved(nowUs);
}
}  // namespace

void ResetVirtualClock(std::uint32_t hz) {
  nowUs = 0;
  refreshHz = hz;
  observer = {};
  messages.clear();
  SetHostVerticalBlankWait(VirtualWaitVerticalBlank);
}

void SetVirtualClockObserver(const VirtualClockObserver& newObserver) { observer = newObserver; }

std::uint64_t VirtualNowUs() { return nowUs; }

void VirtualWaitVerticalBlank() {
  if (refreshHz == 0) return;
  // Blank k begins at ceil(k * 1e6 / hz) us; like the hardware wait for the
  // beginning of a blank, a wait that starts on one waits for the next.
  const std::uint64_t next = nowUs * refreshHz / 1000000 + 1;
  MoveTo((next * 1000000 + refreshHz - 1) / refreshHz);
}

const std::vector<PostedMessage>& PostedMessages() { return messages; }

void PlatformSleep(std::uint32_t ms) { MoveTo(nowUs + std::uint64_t{ms} * 1000); }

std::uint32_t PlatformTickCount() { return static_cast<std::uint32_t>(nowUs / 1000); }

void PostToMainWindow(unsigned message) {
  messages.push_back({nowUs, message});
  if (observer.messagePosted != nullptr) observer.messagePosted(message);
}
