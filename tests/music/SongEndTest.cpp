// Where a song ends: the first time it comes back to a row it has already
// started in the same state of its loops and breaks, however it got there.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "music/XmLoader.h"
#include "tests/music/TestModules.h"
#include "tools/xmrender/Render.h"

namespace {

using Rows = std::vector<std::pair<int, int>>;  // (order, row) in the order played

xm::Cell Effect(std::uint8_t effect, std::uint8_t param) { return {0, 0, 0, effect, param}; }

// E60 / E61 / E61 on one channel: the second E61 starts the loop over each
// time the first has run out, so the tracker plays rows 1 to 3 for ever.
xm::Module EndlessLoop() {
  xm::Module m = testmod::Blank(1, 5, 1);
  m.patterns[0].At(1, 0) = Effect(0x0E, 0x60);
  m.patterns[0].At(2, 0) = Effect(0x0E, 0x61);
  m.patterns[0].At(3, 0) = Effect(0x0E, 0x61);
  return m;
}

// Loops on two channels, one inside the other: rows come back many times,
// each time in a new loop state, and the song runs to its last row.
xm::Module NestedLoops() {
  xm::Module m = testmod::Blank(2, 4, 1);
  m.patterns[0].At(0, 0) = Effect(0x0E, 0x60);
  m.patterns[0].At(0, 1) = Effect(0x0E, 0x60);
  m.patterns[0].At(1, 0) = Effect(0x0E, 0x61);
  m.patterns[0].At(2, 1) = Effect(0x0E, 0x62);
  return m;
}

// Order 0 jumps to order 1 at its row 1; order 1 jumps back into order 0 at
// row 2 (B00 and D02 on one row), which has not been played yet; from there
// the song runs on into order 1 again, which has.
xm::Module JumpBackToANewRow() {
  xm::Module m = testmod::Blank(2, 4, 1);
  m.orders = {0, 1};
  m.patterns[0].At(1, 0) = Effect(0x0B, 1);
  m.patterns.push_back(xm::Pattern::Empty(2, 2));
  m.patterns[1].At(1, 0) = Effect(0x0B, 0);
  m.patterns[1].At(1, 1) = Effect(0x0D, 0x02);
  return m;
}

// Past the last order the song goes to its restart position, order 1 here,
// whose rows were played: the end.
xm::Module RestartPosition() {
  xm::Module m = testmod::Blank(1, 2, 1);
  m.orders = {0, 0, 0};
  m.restart = 1;
  return m;
}

// A loop in the last order leaves its row behind as the break row: past the
// end of the order list the song goes on from that row of the restart order,
// rows it has not played that way yet, and ends when order 1 comes round in
// the state it was first played in.
xm::Module LoopRowLeftAcrossTheRestart() {
  xm::Module m = testmod::Blank(1, 4, 1);
  m.orders = {0, 1};
  m.patterns.push_back(xm::Pattern::Empty(4, 1));
  m.patterns[1].At(1, 0) = Effect(0x0E, 0x60);
  m.patterns[1].At(2, 0) = Effect(0x0E, 0x61);
  return m;
}

// Order 1's E61 comes before its E60: the first time round it goes back to
// row 0, but once E60 has set row 2 and B00 has jumped back to the start,
// the song comes to order 0 with that row still set, a state it has not
// been in: it plays on, loops to row 2 this time, and ends at order 1's
// row 2 in the third round, from where all is as it was the first time.
xm::Module LoopRowReadAfterAJump() {
  xm::Module m = testmod::Blank(1, 4, 1);
  m.orders = {0, 1};
  m.patterns.push_back(xm::Pattern::Empty(4, 1));
  m.patterns[1].At(1, 0) = Effect(0x0E, 0x61);
  m.patterns[1].At(2, 0) = Effect(0x0E, 0x60);
  m.patterns[1].At(3, 0) = Effect(0x0B, 0x00);
  return m;
}

// A loop that starts below row 0: the row it goes back to is set anew each
// time round before it is read, so the song ends where it comes back.
xm::Module LoopBelowTheFirstRow() {
  xm::Module m = testmod::Blank(1, 4, 1);
  m.patterns[0].At(1, 0) = Effect(0x0E, 0x60);
  m.patterns[0].At(2, 0) = Effect(0x0E, 0x61);
  return m;
}

struct EndCase {
  const char* what;
  xm::Module (*build)();
  Rows rows;
};

TEST(SongEnd, ComesWhereTheSongReturnsToARowInTheSameState) {
  const EndCase cases[] = {
      {"endless pattern loop", EndlessLoop, {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}}},
      {"nested loops",
       NestedLoops,
       {{0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1},
        {0, 2}, {0, 3}}},
      {"jump back to a row not played yet",
       JumpBackToANewRow,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}}},
      {"restart position", RestartPosition, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
      {"loop row left behind across the restart",
       LoopRowLeftAcrossTheRestart,
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 1}, {1, 2}, {1, 3}, {0, 1}, {0, 2}, {0, 3}}},
      {"loop row read after a jump",
       LoopRowReadAfterAJump,
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
        {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
        {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}}},
      {"loop below the first row", LoopBelowTheFirstRow, {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}}},
  };
  for (const EndCase& c : cases) {
    const auto bytes = testmod::Bytes(c.build());
    engine::Module module;
    ASSERT_TRUE(engine::LoadModule(bytes.data(), bytes.size(), module).ok) << c.what;
    const Rendering r = RenderSong(module, 8000, engine::Interpolation::kLinear, false, 60);
    Rows played;
    for (const RowStart& row : r.rows) played.emplace_back(row.order, row.row);
    EXPECT_EQ(played, c.rows) << c.what;
  }
}

// A sink that counts what it is given and can refuse it.
class CountingSink : public RenderSink {
 public:
  explicit CountingSink(std::uint64_t refuseAfter = ~0ull) : refuseAfter_(refuseAfter) {}
  bool Audio(const std::int16_t*, std::uint32_t frames) override {
    frames_ += frames;
    return frames_ <= refuseAfter_;
  }
  std::uint64_t frames_ = 0;

 private:
  std::uint64_t refuseAfter_;
};

TEST(SongEnd, RenderingStopsAtTheTimeLimitOrWhenTheSinkFails) {
  xm::Module m = testmod::Blank(1, 64);
  m.orders.assign(100, 0);  // 100 orders of 64 rows at 120 ms: 768 s
  const auto bytes = testmod::Bytes(m);
  engine::Module module;
  ASSERT_TRUE(engine::LoadModule(bytes.data(), bytes.size(), module).ok);

  CountingSink all;
  const RenderSummary capped = RenderSongTo(module, RenderSettings{8000, engine::Interpolation::kLinear, 1.0}, all);
  EXPECT_FALSE(capped.songEnded);
  EXPECT_FALSE(capped.sinkFailed);
  EXPECT_EQ(capped.frames, all.frames_);
  EXPECT_GE(capped.frames, 8000u);
  EXPECT_LT(capped.frames, 8000u + 160u) << "stops within one tick of the limit";

  CountingSink refusing(1000);
  const RenderSummary failed = RenderSongTo(module, RenderSettings{8000, engine::Interpolation::kLinear, 60}, refusing);
  EXPECT_TRUE(failed.sinkFailed);
  EXPECT_FALSE(failed.songEnded);
  EXPECT_LT(failed.frames, 1200u);
}

}  // namespace
