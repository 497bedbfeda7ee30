#include "music/SilentOutput.h"

#include <array>
#include <chrono>
#include <mutex>

#include "music/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rendering a few milliseconds from a cold cache costs several times the
// mixing itself, so an asker that finds the stream behind renders a batch that
// reaches this far past the present; a song played meanwhile starts at most
// this much later, as it would behind a device's queue.
constexpr std::uint32_t kBatchMilliseconds = 40;

struct SilentOutputState {
  std::mutex lock;  // one caller renders at a time; the engine lock comes after it
  bool open = false;
  bool manual = false;
  std::uint32_t rate = 44100;
  Clock::time_point clockStart;
  std::uint64_t clockBase = 0;  // frames heard when the clock started
  std::uint64_t heard = 0;
  std::uint64_t rendered = 0;   // never behind `heard`
};

SilentOutputState gSilent;

void PullLocked(std::uint64_t frames, std::int16_t* keep) {
  std::array<std::int16_t, 2 * 512> scratch{};
  while (frames > 0) {
    const auto n = static_cast<std::uint32_t>(frames < 512 ? frames : 512);
    EngineRender(keep ? keep : scratch.data(), n);
    if (keep) keep += 2 * static_cast<std::size_t>(n);
    frames -= n;
    gSilent.rendered += n;
  }
}

void StartClockLocked() {
  gSilent.clockStart = Clock::now();
  gSilent.clockBase = gSilent.heard;
}

void CatchUpLocked() {
  if (!gSilent.open || gSilent.manual) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - gSilent.clockStart);
  const std::uint64_t due =
      gSilent.clockBase + static_cast<std::uint64_t>(elapsed.count()) * gSilent.rate / 1000000u;
  if (due > gSilent.rendered) PullLocked(due + gSilent.rate * kBatchMilliseconds / 1000 - gSilent.rendered, nullptr);
  if (due > gSilent.heard) gSilent.heard = due;
}

}  // namespace

void SilentOutputStart(std::uint32_t rate) {
  std::lock_guard<std::mutex> guard(gSilent.lock);
  gSilent.rate = rate;
  gSilent.open = true;
  gSilent.heard = gSilent.rendered = 0;
  StartClockLocked();
}

void SilentOutputStop() {
  std::lock_guard<std::mutex> guard(gSilent.lock);
  gSilent.open = false;
}

std::uint64_t SilentOutputHeardFrames() {
  std::lock_guard<std::mutex> guard(gSilent.lock);
  CatchUpLocked();
  return gSilent.heard;
}

void SilentOutputSetManual(bool manual) {
  std::lock_guard<std::mutex> guard(gSilent.lock);
  if (gSilent.manual == manual) return;
  CatchUpLocked();  // what came due on the clock is heard before the clock stops
  gSilent.manual = manual;
  if (!manual) StartClockLocked();
}

void SilentOutputAdvance(std::uint32_t frames, std::int16_t* stereo16) {
  std::lock_guard<std::mutex> guard(gSilent.lock);
  PullLocked(frames, stereo16);
  gSilent.heard = gSilent.rendered;
}
