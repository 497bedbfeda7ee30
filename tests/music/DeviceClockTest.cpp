// The output device's 32-bit position counter widened to the 64-bit heard
// position: it follows the device across a wrap, and a reading that arrives
// late or a clock that steps back never throws it ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "music/DeviceClock.h"

namespace {

struct Case {
  const char* what;
  std::uint32_t start;
  std::vector<std::uint32_t> readings;
  std::uint64_t expected;
};

TEST(DeviceClock, WidensReadingsWithoutJumpingAhead) {
  constexpr std::uint64_t k32 = UINT64_C(1) << 32;
  const Case cases[] = {
      {"readings in order", 0, {1000, 2000, 3000}, 3000},
      {"a later reading reaches the count first", 0, {1000, 3000, 2000}, 3000},
      {"...and the count goes on from it", 0, {1000, 3000, 2000, 4000}, 4000},
      {"the device clock steps back", 0, {50000, 100}, 50000},
      {"...and catches up again", 0, {50000, 100, 50100}, 50100},
      {"more than half the range ahead is no wrap", 0, {1000, 1000 + 0x80000001u}, 1000},
      {"a real wrap", 0xFFFFF000u, {0xFFFFFF00u, 0x100}, k32 + 0x100},
      {"a reading from before the wrap, late", 0xFFFFF000u, {0xFFFFFF00u, 0x100, 0xFFFFFF80u}, k32 + 0x100},
      {"two wraps", 0, {0x7FFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu, 5}, 2 * k32 + 5},
  };
  for (const Case& c : cases) {
    DeviceClock clock;
    clock.Restart(c.start);
    for (std::uint32_t reading : c.readings) clock.Advance(reading);
    EXPECT_EQ(clock.Count(), c.expected) << c.what;
  }
}

TEST(DeviceClock, NeverGoesBack) {
  DeviceClock clock;
  clock.Restart(0);
  std::uint64_t last = 0;
  for (std::uint32_t reading : {10u, 5u, 20u, 0u, 0xFFFFFFF0u, 30u, 25u}) {
    const std::uint64_t now = clock.Advance(reading);
    EXPECT_GE(now, last) << "reading " << reading;
    last = now;
  }
  EXPECT_EQ(last, 30u);
}

}  // namespace
