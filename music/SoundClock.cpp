#include "music/SoundClock.h"

#include <algorithm>
#include <array>

namespace {

// A playing device returns a buffer every 25 ms and is given another at
// once; a second of nothing is no busy moment but a device that has stopped,
// whether it holds its buffers or says it played them all. A device
// just opened gets longer to start: a sound server may take a while to set up
// a stream on a busy machine.
constexpr std::uint64_t kStallUs = 1000000;
constexpr std::uint64_t kStartUs = 3000000;
// Tries soon after a loss (a server that restarts is back within a second or
// two), then every two seconds: each try is cheap, and the sound comes back
// within two seconds of the device.
constexpr std::array<std::uint64_t, 4> kReopenDelaysUs = {250000, 500000, 1000000, 2000000};
// The silent clock renders this far ahead each time it falls behind, as
// the silent device does, so that rendering comes in batches.
constexpr std::uint64_t kBatchMs = 40;

}  // namespace

void SoundClock::Start(std::uint32_t rate, std::uint64_t nowUs) {
  *this = SoundClock{};
  rate_ = rate;
  lastMoveUs_ = nowUs;
}

std::uint64_t SoundClock::Reading(std::uint64_t nowUs, std::uint64_t heard, std::uint64_t returned) {
  if (heard > heard_ || returned > returned_) {
    lastMoveUs_ = nowUs;
    if (!movedSinceOpen_ && !lossIsNews_) returnPending_ = true;
    movedSinceOpen_ = true;
    lossIsNews_ = true;
    failedOpens_ = 0;
  }
  heard_ = std::max(heard_, heard);
  returned_ = std::max(returned_, returned);
  return heard_;
}

bool SoundClock::Stalled(std::uint64_t nowUs) const {
  if (!onDevice_) return false;
  return nowUs - lastMoveUs_ >= (movedSinceOpen_ ? kStallUs : kStartUs);
}

void SoundClock::DeviceLost(std::uint64_t nowUs, std::uint64_t rendered) {
  onDevice_ = false;
  silentStartUs_ = nowUs;
  silentBase_ = heard_;
  rendered_ = std::max(rendered, heard_);
  ScheduleReopen(nowUs);
}

bool SoundClock::TakeReturn() {
  const bool pending = returnPending_;
  returnPending_ = false;
  return pending;
}

std::uint64_t SoundClock::SilentHeard(std::uint64_t nowUs, Render render) {
  const std::uint64_t due = silentBase_ + (nowUs - silentStartUs_) * rate_ / 1000000u;
  if (due > rendered_) {
    const std::uint64_t upTo = due + rate_ * kBatchMs / 1000;
    render(upTo - rendered_);
    rendered_ = upTo;
  }
  heard_ = std::max(heard_, due);
  return heard_;
}

std::uint64_t SoundClock::UntilReopen(std::uint64_t nowUs) const {
  return reopenAtUs_ > nowUs ? reopenAtUs_ - nowUs : 0;
}

void SoundClock::ReopenFailed(std::uint64_t nowUs) {
  ++failedOpens_;
  ScheduleReopen(nowUs);
}

void SoundClock::ScheduleReopen(std::uint64_t nowUs) {
  const auto step = static_cast<std::size_t>(std::min<int>(failedOpens_, static_cast<int>(kReopenDelaysUs.size()) - 1));
  reopenAtUs_ = nowUs + kReopenDelaysUs[step];
}

SoundClock::Handover SoundClock::DeviceBack(std::uint64_t nowUs, Render render, std::uint64_t mostLeadIn) {
  const std::uint64_t heard = SilentHeard(nowUs, render);
  const std::uint64_t leadIn = std::min(rendered_ - heard, mostLeadIn);
  onDevice_ = true;
  heard_ = returned_ = rendered_ - leadIn;
  lastMoveUs_ = nowUs;
  // A device that plays counts as back; one that stalls again before that is
  // the same outage going on.
  if (movedSinceOpen_) lossIsNews_ = false;
  movedSinceOpen_ = false;
  // The next try after a reopened device stalls again comes later.
  ++failedOpens_;
  return Handover{heard_, leadIn};
}
