// The heard position against a fake device that plays, stalls, fails and
// comes back: a stopped device is noticed within its bound and a slow or
// drained one is not; the silent clock carries the position on from the last
// frame heard at the song's pace; a device that opens again starts where the
// silent clock is, without a jump; the reopen schedule backs off and starts
// afresh once a device plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/SoundClock.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint64_t kMs = 1000;
constexpr std::uint64_t kBuffer = kRate * 25 / 1000;  // frames in 25 ms

std::uint64_t gRendered = 0;
void CountRendered(std::uint64_t frames) { gRendered += frames; }

// A device fed a queue of buffers that plays in real time from its start
// frame (the stream frame of its position 0), until told to stop.
struct FakeDevice {
  std::uint64_t startFrame = 0, startUs = 0;
  std::uint64_t queued = 0;  // stream frames handed to it
  std::uint64_t stoppedAtUs = UINT64_MAX;
  bool givesBack = true;  // returns the buffers it played
  std::uint64_t Played(std::uint64_t nowUs) const {
    const std::uint64_t until = nowUs < stoppedAtUs ? nowUs : stoppedAtUs;
    const std::uint64_t played = startFrame + (until - startUs) * kRate / 1000000;
    return played < queued ? played : queued;
  }
  std::uint64_t Returned(std::uint64_t nowUs) const { return givesBack ? Played(nowUs) / kBuffer * kBuffer : startFrame; }
};

// Readings every 25 ms, as the output's thread takes them, with the queue
// kept four buffers ahead of what came back. Returns the time the clock said
// "stalled", or 0.
std::uint64_t PlayFor(SoundClock& clock, FakeDevice& device, std::uint64_t& nowUs, std::uint64_t untilUs) {
  for (; nowUs < untilUs; nowUs += 25 * kMs) {
    device.queued = std::max(device.queued, device.Returned(nowUs) + 4 * kBuffer);
    clock.Reading(nowUs, device.Played(nowUs), device.Returned(nowUs));
    if (clock.Stalled(nowUs)) return nowUs;
  }
  return 0;
}

struct StallCase {
  const char* what;
  std::uint64_t stopAtMs;   // when the device's position stops (never: 0)
  bool givesBack;           // whether it returns the buffers it played
  std::uint64_t earliestMs, latestMs;  // bounds of the stall's notice (none: 0, 0)
};

TEST(SoundClock, NoticesADeviceThatStoppedAndNoOtherDevice) {
  const StallCase cases[] = {
      {"a device that plays on", 0, true, 0, 0},
      {"a device that says it played all it was given and gives nothing back", 0, false, 1100, 1150},
      {"a device whose clock stops mid-run", 2000, true, 3000, 3050},
      {"a device that never starts gets longer", 1, true, 3000, 3050},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.what);
    SoundClock clock;
    clock.Start(kRate, 0);
    FakeDevice device;
    device.queued = 4 * kBuffer;
    device.givesBack = c.givesBack;
    if (c.stopAtMs) device.stoppedAtUs = (c.stopAtMs - 1) * kMs;
    std::uint64_t now = 0;
    const std::uint64_t noticed = PlayFor(clock, device, now, c.givesBack ? 10000 * kMs : 4 * kBuffer * 1000000 / kRate + 1000 * kMs + 50 * kMs);
    if (c.latestMs == 0) {
      EXPECT_EQ(noticed, 0u) << "noticed at " << noticed / kMs << " ms";
    } else {
      EXPECT_GE(noticed, c.earliestMs * kMs);
      EXPECT_LE(noticed, c.latestMs * kMs);
    }
  }
}

// A device stops at 2 s with 100 ms queued; the silent clock carries the song
// for ten seconds, a reopen that fails comes later each time, and the device
// that opens again goes on from where the silent clock is.
TEST(SoundClock, CarriesTheSongThroughAnOutageAndHandsBackWithoutAJump) {
  SoundClock clock;
  clock.Start(kRate, 0);
  FakeDevice device;
  device.stoppedAtUs = 2000 * kMs;
  std::uint64_t now = 0;
  const std::uint64_t noticed = PlayFor(clock, device, now, 10000 * kMs);
  ASSERT_NE(noticed, 0u);
  const std::uint64_t lastHeard = device.Played(now);
  EXPECT_EQ(clock.Reading(now, lastHeard, device.Returned(now)), lastHeard);
  EXPECT_TRUE(clock.LossIsNews());
  gRendered = 0;
  clock.DeviceLost(now, device.queued);
  EXPECT_FALSE(clock.OnDevice());

  // What was queued and lost is not rendered again: the clock renders only
  // once it has passed it, then stays a batch ahead at most.
  std::vector<std::uint64_t> reopenDelaysMs;
  std::uint64_t previous = lastHeard;
  const std::uint64_t lostAt = now;
  while (now < lostAt + 10000 * kMs) {
    now += 10 * kMs;
    const std::uint64_t heard = clock.SilentHeard(now, CountRendered);
    EXPECT_GE(heard, previous);
    EXPECT_EQ(heard, lastHeard + (now - lostAt) * kRate / 1000000) << "the song goes on at its pace";
    EXPECT_LE(device.queued + gRendered, std::max(device.queued, heard + kRate / 20));
    previous = heard;
    if (clock.UntilReopen(now) == 0) {
      reopenDelaysMs.push_back(now / kMs);
      clock.ReopenFailed(now);
    }
  }
  ASSERT_GE(reopenDelaysMs.size(), 5u);
  std::vector<std::uint64_t> gaps;
  for (std::size_t i = 1; i < 5; ++i) gaps.push_back(reopenDelaysMs[i] - reopenDelaysMs[i - 1]);
  EXPECT_EQ(gaps, (std::vector<std::uint64_t>{500, 1000, 2000, 2000})) << "tries back off to two seconds";
  EXPECT_LE(reopenDelaysMs[0] - lostAt / kMs, 250u);

  // The device opens again: it starts at the silent clock's frame, after as
  // much silence as the stream was rendered ahead of it.
  const std::uint64_t silentHeard = clock.SilentHeard(now, CountRendered);
  const SoundClock::Handover back = clock.DeviceBack(now, CountRendered, 14 * kBuffer);
  EXPECT_TRUE(clock.OnDevice());
  EXPECT_EQ(back.startFrame, silentHeard);
  EXPECT_EQ(back.startFrame + back.leadIn, device.queued + gRendered) << "the stream goes on where rendering stopped";
  FakeDevice reopened;
  reopened.startFrame = back.startFrame;
  reopened.startUs = now;
  reopened.queued = back.startFrame + back.leadIn;
  EXPECT_EQ(clock.Reading(now, reopened.Played(now), back.startFrame), silentHeard);
  EXPECT_FALSE(clock.TakeReturn()) << "not back before it plays";
  EXPECT_EQ(PlayFor(clock, reopened, now, now + 5000 * kMs), 0u);
  EXPECT_TRUE(clock.TakeReturn());
  EXPECT_FALSE(clock.TakeReturn()) << "told once";
  EXPECT_EQ(clock.Reading(now, reopened.Played(now), reopened.Returned(now)),
            silentHeard + 5000 * kRate / 1000);
}

// A reopened device that stalls again before it plays is the same outage:
// not told twice, and the next try comes later; one that plays starts the
// schedule afresh.
TEST(SoundClock, AReopenedDeviceThatNeverPlaysIsTheSameOutage) {
  SoundClock clock;
  clock.Start(kRate, 0);
  FakeDevice device;
  device.stoppedAtUs = 1000 * kMs;
  std::uint64_t now = 0;
  ASSERT_NE(PlayFor(clock, device, now, 10000 * kMs), 0u);
  clock.DeviceLost(now, device.queued);
  now += clock.UntilReopen(now);
  SoundClock::Handover back = clock.DeviceBack(now, CountRendered, 14 * kBuffer);
  FakeDevice dead;
  dead.startFrame = back.startFrame;
  dead.startUs = now;
  dead.stoppedAtUs = now;
  dead.queued = back.startFrame + back.leadIn;
  const std::uint64_t noticed = PlayFor(clock, dead, now, now + 10000 * kMs);
  ASSERT_NE(noticed, 0u);
  clock.DeviceLost(now, dead.queued);
  EXPECT_FALSE(clock.LossIsNews());
  EXPECT_FALSE(clock.TakeReturn());
  EXPECT_EQ(clock.UntilReopen(now), 500 * kMs);

  now += clock.UntilReopen(now);
  back = clock.DeviceBack(now, CountRendered, 14 * kBuffer);
  FakeDevice plays;
  plays.startFrame = back.startFrame;
  plays.startUs = now;
  plays.queued = back.startFrame + back.leadIn;
  plays.stoppedAtUs = now + 3000 * kMs;
  ASSERT_NE(PlayFor(clock, plays, now, now + 10000 * kMs), 0u);
  EXPECT_TRUE(clock.TakeReturn());
  clock.DeviceLost(now, plays.queued);
  EXPECT_TRUE(clock.LossIsNews());
  EXPECT_EQ(clock.UntilReopen(now), 250 * kMs) << "a device that played starts the schedule afresh";
}

}  // namespace
