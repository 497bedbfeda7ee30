// Taking the display mode back from another program: a few times, then never
// again once the changes come too fast to be anything but a fight.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "video/ModeReclaimLimit.h"

namespace {

TEST(ModeReclaimLimit, GivesUpOnTheFourthChangeWithinTenSeconds) {
  const struct {
    const char* what;
    std::vector<std::uint32_t> times;  // of the foreign changes, in ms
    std::vector<bool> allowed;
  } cases[] = {
      {"three quick ones are taken back", {0, 100, 200}, {true, true, true}},
      {"a fourth within the span is not", {0, 100, 200, 300}, {true, true, true, false}},
      {"nor any later one", {0, 100, 200, 300, 60000}, {true, true, true, false, false}},
      {"spread out, every one is", {0, 4000, 8000, 12000, 16000, 20000}, {true, true, true, true, true, true}},
      {"the span is measured from the oldest of the last three", {0, 9000, 9500, 10001, 10002},
       {true, true, true, true, false}},
      {"the tick count wraps", {0xFFFFF000u, 0xFFFFF100u, 0x100, 0x200}, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    ModeReclaimLimit limit;
    std::vector<bool> allowed;
    for (std::uint32_t t : c.times) allowed.push_back(limit.Allow(t));
    EXPECT_EQ(allowed, c.allowed) << c.what;
    EXPECT_EQ(limit.GaveUp(), !c.allowed.back()) << c.what;
  }
}

}  // namespace
