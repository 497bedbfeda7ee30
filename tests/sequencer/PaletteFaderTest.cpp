#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "sequencer/ControlFlags.h"
#include "sequencer/FramePacing.h"
#include "sequencer/PaletteFader.h"
#include "sequencer/host/VirtualClock.h"
#include "tests/sequencer/DemoRun.h"
#include "video/Video.h"

namespace {

using Palette = std::array<std::uint8_t, 768>;

Palette Filled(std::uint8_t value) {
  Palette palette;
  palette.fill(value);
  return palette;
}

// from -> to of one component, and the 6-bit value the fade ends on.
struct EndCase {
  std::uint8_t from, to, end;
};

TEST(PaletteFader, WritesTheSourceFirstAndEndsOneBelowARisingTarget) {
  const EndCase cases[] = {{0, 63, 62}, {63, 0, 0}, {20, 20, 20}, {10, 40, 39}, {40, 10, 10}, {0, 0, 0}, {62, 63, 62}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.from} << " -> " << int{c.to});
    ResetPaletteFader();
    std::memset(HardwarePalette, 0xAB, sizeof HardwarePalette);
    const Palette from = Filled(c.from), to = Filled(c.to);
    PrepareFade(from.data(), to.data());
    FadeStep();
    EXPECT_EQ(HardwarePalette[0], c.from * 4);
    for (int step = 1; step < 64; ++step) FadeStep();
    for (int entry = 0; entry < 256; ++entry) {
      for (int channel = 0; channel < 3; ++channel) ASSERT_EQ(HardwarePalette[entry * 4 + channel], c.end * 4);
      ASSERT_EQ(HardwarePalette[entry * 4 + 3], 0xAB) << "the fourth byte of an entry is never written";
    }
  }
}

TEST(PaletteFader, KeepsEachComponentApartAndAPaletteFadedToItselfExact) {
  Palette from, to;
  for (int i = 0; i < 768; ++i) {
    from[i] = static_cast<std::uint8_t>(i % 64);
    to[i] = static_cast<std::uint8_t>(63 - i % 64);
  }
  ResetPaletteFader();
  PrepareFade(from.data(), to.data());
  for (int step = 0; step < 64; ++step) FadeStep();
  for (int i = 0; i < 768; ++i) {
    const int expected = to[i] > from[i] ? to[i] - 1 : to[i];
    ASSERT_EQ(HardwarePalette[(i / 3) * 4 + i % 3], expected * 4) << "component " << i;
  }
  PrepareFade(from.data(), from.data());
  for (int step = 0; step < 5; ++step) {
    FadeStep();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(HardwarePalette[(i / 3) * 4 + i % 3], from[i] * 4);
  }
}

struct Pause {
  std::uint64_t atMs, forMs;   // from the start of the fade's timing
};

struct TimedFadeCase {
  const char* name;
  std::uint32_t stepMs;
  std::uint32_t refreshHz;
  std::vector<Pause> pauses;
};

// Steps applied at the moment the fade loop reads the clock.
std::uint32_t StepsAt(std::uint32_t elapsedMs, std::uint32_t stepMs) { return std::min(elapsedMs / stepMs, 63u); }

TEST(RunTimedFade, PresentsEachNewStepByTheClockWithinTwoFramesAndEndsAfterSixtyThreeStepTimesPlusTheLastPause) {
  const TimedFadeCase cases[] = {
      {"15 ms at 60 Hz", 15, 60, {}},
      {"14 ms at 60 Hz", 14, 60, {}},
      {"10 ms at 60 Hz", 10, 60, {}},
      {"slow display, several steps per frame", 15, 9, {}},
      {"no vertical blank wait", 15, 0, {}},
      {"one pause", 15, 60, {{200, 300}}},
      {"two pauses: only the second is taken off", 15, 60, {{100, 200}, {500, 400}}},
  };
  static const Palette black = Filled(0), white = Filled(63);
  static std::array<std::uint8_t, 64000> picture;
  picture.fill(7);
  for (const TimedFadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDemo(80000, 0, c.refreshHz);
    for (const Pause& p : c.pauses) {
      const auto started = [at = p.atMs] { return !demoRun.presents.empty() && NowUs() >= demoRun.presents[0].atUs + at * 1000; };
      const auto ended = [at = p.atMs + p.forMs] { return !demoRun.presents.empty() && NowUs() >= demoRun.presents[0].atUs + at * 1000; };
      At(started, [] { ControlFlags.pauseRequested.store(kRequestSet); });
      At(ended, [] { ControlFlags.pauseRequested.store(0); });
    }
    RunTimedFade(black.data(), white.data(), picture.data(), c.stepMs);

    const auto& presents = demoRun.presents;
    ASSERT_GE(presents.size(), 2u);
    const auto tick = [](std::uint64_t us) { return static_cast<std::uint32_t>(us / 1000); };
    const std::uint32_t tick0 = tick(presents[0].atUs);
    // The length of the last pause that was over when the loop read the clock.
    const auto pauseBefore = [&](std::uint64_t us) {
      std::uint32_t length = 0, pauseTick = 0;
      for (const PostedMessage& m : PostedMessages()) {
        if (m.atUs > us) break;
        if (m.message == WM_DEMO_PAUSE) pauseTick = tick(m.atUs);
        if (m.message == WM_DEMO_RESUME) length = tick(m.atUs) - pauseTick;
      }
      return length;
    };
    const std::uint64_t frameTickUs = 10000 + (c.refreshHz == 0 ? 0 : 1000000 / c.refreshHz + 1);
    const auto stepsAt = [&](std::uint64_t us) { return StepsAt(tick(us) - tick0 - pauseBefore(us), c.stepMs); };
    const auto pausedBetween = [&](std::uint64_t from, std::uint64_t to) {
      return std::any_of(PostedMessages().begin(), PostedMessages().end(), [&](const PostedMessage& m) {
        return m.message == WM_DEMO_PAUSE && m.atUs >= from && m.atUs <= to;
      });
    };
    for (std::size_t j = 1; j < presents.size(); ++j) {
      SCOPED_TRACE(testing::Message() << "upload " << j);
      const std::uint32_t steps = presents[j].fadeStepsDone;
      ASSERT_EQ(presents[j].palette[0], ((steps * 252) >> 8) * 4);
      ASSERT_EQ(steps == 63, j == presents.size() - 1) << "the fade ends with the first upload after 63 step times";
      if (j == 1) {
        ASSERT_EQ(steps, 0u) << "the first frame shows the starting palette";
        continue;
      }
      ASSERT_GT(steps, presents[j - 1].fadeStepsDone) << "a frame with no new step is not presented";
      // The clock was read after the previous present and before this frame's sleep.
      ASSERT_GE(steps, stepsAt(presents[j - 1].atUs));
      ASSERT_LE(steps, stepsAt(presents[j].atUs - 10000));
      // The first step after the previous upload fell due at most two frame
      // ticks before this present: one to be seen, one to be shown.
      const std::uint64_t dueUs = presents[0].atUs + (presents[j - 1].fadeStepsDone + 1ull) * c.stepMs * 1000;
      if (!pausedBetween(presents[0].atUs, presents[j].atUs)) {
        ASSERT_LE(presents[j].atUs, dueUs + 2 * frameTickUs + 1000);
      }
    }
    EXPECT_EQ(presents.back().palette[0], 62 * 4);
    EXPECT_EQ(MessageCount(WM_DEMO_PAUSE), c.pauses.size());
    EXPECT_EQ(MessageCount(WM_DEMO_RESUME), c.pauses.size());
    const std::uint64_t lastPauseUs = pauseBefore(presents.back().atUs) * 1000ull;
    const std::uint64_t duration = presents.back().atUs - presents[0].atUs;
    EXPECT_GE(duration + 1000, 63ull * c.stepMs * 1000 + lastPauseUs);
    // The clock is read once per frame, and the last upload takes one more tick.
    EXPECT_LE(duration, 63ull * c.stepMs * 1000 + lastPauseUs + 2 * frameTickUs + 1000);
  }
}

}  // namespace
