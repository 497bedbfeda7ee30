// Row timing of the replayer: speed, tempo, pattern delay, loop, break and jump.
#include <gtest/gtest.h>

#include <vector>

#include "music/XmLoader.h"
#include "tests/music/TestModules.h"
#include "tools/xmrender/Render.h"

namespace {

struct Expected {
  int order, row;
  double ms;
};

struct TimingCase {
  const char* what;
  xm::Module (*build)();
  std::vector<Expected> rows;
  double durationMs;
};

xm::Module Plain() { return testmod::Blank(1, 3); }

xm::Module SpeedAndTempo() {
  xm::Module m = testmod::Blank(2, 3);
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0F, 3};    // speed 3
  m.patterns[0].At(1, 1) = {0, 0, 0, 0x0F, 150};  // tempo 150: 16.667 ms a tick
  return m;
}

xm::Module PatternDelay() {
  xm::Module m = testmod::Blank(1, 3);
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0E, 0xE2};  // row 1 three times as long
  return m;
}

xm::Module PatternLoop() {
  xm::Module m = testmod::Blank(1, 4, 1);
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0E, 0x60};
  m.patterns[0].At(2, 0) = {0, 0, 0, 0x0E, 0x62};
  return m;
}

// EE2 on the left, EE0 on the right: the rightmost counts, so no delay.
xm::Module RightmostPatternDelay() {
  xm::Module m = testmod::Blank(2, 3);
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0E, 0xE2};
  m.patterns[0].At(1, 1) = {0, 0, 0, 0x0E, 0xE0};
  return m;
}

// EE1 and D00 on one row: the row is played twice, then order 1 from row 0,
// as openmpt123 and xmp play it (FT2's row counter may move first; see
// music/README.md).
xm::Module PatternDelayBesideABreak() {
  xm::Module m = testmod::Blank(2, 2, 1);
  m.orders = {0, 1};
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0E, 0xE1};
  m.patterns[0].At(1, 1) = {0, 0, 0, 0x0D, 0x00};
  m.patterns.push_back(xm::Pattern::Empty(2, 2));
  return m;
}

// A loop that ends leaves its row behind: the next pattern starts there.
xm::Module LoopRowCarriesOn() {
  xm::Module m = testmod::Blank(1, 3, 1);
  m.orders = {0, 1};
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0E, 0x60};
  m.patterns[0].At(2, 0) = {0, 0, 0, 0x0E, 0x61};
  m.patterns.push_back(xm::Pattern::Empty(3, 1));
  return m;
}

// A break past row 63 goes to row 0, even in a longer pattern.
xm::Module BreakPast63() {
  xm::Module m = testmod::Blank(1, 2, 1);
  m.orders = {0, 1};
  m.patterns[0].At(0, 0) = {0, 0, 0, 0x0D, 0x70};
  m.patterns.push_back(xm::Pattern::Empty(80, 1));
  return m;
}

std::vector<Expected> BreakPast63Rows(double tick) {
  std::vector<Expected> rows = {{0, 0, 0}};
  for (int r = 0; r < 80; ++r) rows.push_back({1, r, (r + 1) * tick});
  return rows;
}

xm::Module BreakAndJumpBack() {
  xm::Module m = testmod::Blank(1, 4, 1);
  m.orders = {0, 1};
  m.patterns[0].At(1, 0) = {0, 0, 0, 0x0D, 0x02};  // to row 2 of order 1
  m.patterns.push_back(xm::Pattern::Empty(4, 1));
  m.patterns[1].At(3, 0) = {0, 0, 0, 0x0B, 0x00};  // back to order 0: the song ends
  return m;
}

TEST(ReplayerTiming, RowStartsFollowSpeedTempoDelayLoopBreakAndJump) {
  const double tick = 20.0;  // tempo 125
  const TimingCase cases[] = {
      {"plain", Plain, {{0, 0, 0}, {0, 1, 120}, {0, 2, 240}}, 360},
      {"speed and tempo", SpeedAndTempo, {{0, 0, 0}, {0, 1, 120}, {0, 2, 120 + 50}}, 120 + 100},
      {"pattern delay", PatternDelay, {{0, 0, 0}, {0, 1, 120}, {0, 2, 120 + 360}}, 120 + 360 + 120},
      {"pattern loop",
       PatternLoop,
       {{0, 0, 0}, {0, 1, tick}, {0, 2, 2 * tick}, {0, 1, 3 * tick}, {0, 2, 4 * tick}, {0, 1, 5 * tick},
        {0, 2, 6 * tick}, {0, 3, 7 * tick}},
       8 * tick},
      {"break and jump back", BreakAndJumpBack, {{0, 0, 0}, {0, 1, tick}, {1, 2, 2 * tick}, {1, 3, 3 * tick}},
       4 * tick},
      {"rightmost pattern delay", RightmostPatternDelay, {{0, 0, 0}, {0, 1, 120}, {0, 2, 240}}, 360},
      {"loop row carries on",
       LoopRowCarriesOn,
       {{0, 0, 0}, {0, 1, tick}, {0, 2, 2 * tick}, {0, 1, 3 * tick}, {0, 2, 4 * tick}, {1, 1, 5 * tick},
        {1, 2, 6 * tick}},
       7 * tick},
      {"break past row 63", BreakPast63, BreakPast63Rows(tick), 81 * tick},
      {"pattern delay beside a break",
       PatternDelayBesideABreak,
       {{0, 0, 0}, {0, 1, tick}, {1, 0, 3 * tick}, {1, 1, 4 * tick}},
       5 * tick},
  };
  for (const TimingCase& c : cases) {
    const auto bytes = testmod::Bytes(c.build());
    engine::Module module;
    ASSERT_TRUE(engine::LoadModule(bytes.data(), bytes.size(), module).ok) << c.what;
    const Rendering r = RenderSong(module, 44100, engine::Interpolation::kLinear, false);
    ASSERT_EQ(r.rows.size(), c.rows.size()) << c.what;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(r.rows[i].order, c.rows[i].order) << c.what << " row " << i;
      EXPECT_EQ(r.rows[i].row, c.rows[i].row) << c.what << " row " << i;
      EXPECT_NEAR(r.rows[i].ms, c.rows[i].ms, 0.01) << c.what << " row " << i;
    }
    EXPECT_NEAR(r.durationMs, c.durationMs, 0.01) << c.what;
    EXPECT_NEAR(static_cast<double>(r.frames), c.durationMs * 44.1, 1.0) << c.what;
  }
}

}  // namespace
