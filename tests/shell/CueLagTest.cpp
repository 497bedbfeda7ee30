// The cue lag against the real engine, its output driven frame by frame:
// a cue presented d frames after its row began to be heard lags exactly d
// frames, whatever rows and chunks lie between.
#include <gtest/gtest.h>

#include "assets/AssetBank.h"
#include "music/Bassmod.h"
#include "music/host/HostOutput.h"
#include "sequencer/Timeline.h"
#include "sequencer/TimelineTables.h"
#include "sequencer/WorkerStatus.h"
#include "shell/CueLag.h"
#include "shell/MusicStartup.h"

namespace {

constexpr std::uint32_t kRate = 44100;

class CueLagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostOutputSetManual(true);
    ASSERT_NE(BASSMOD_Init(kBassmodDefaultDevice, kRate, 0), 0);
    ASSERT_NE(BASSMOD_MusicLoad(1, MusicModule, 0, 0, 0), 0);
    BASSMOD_MusicSetPositionScaler(kDemoPositionScaler);
    ASSERT_NE(BASSMOD_MusicPlayEx(0, 1, 1), 0);
    ResetWorkerStatus();
    ResetCueLag(kRate);
  }
  void TearDown() override {
    BASSMOD_Free();
    HostOutputSetManual(false);
  }

  // Plays on frame by frame until the listener hears the cue's row.
  static void PlayUntilHeard(std::uint32_t cue) {
    const std::uint32_t threshold = SongThreshold(cueOrder[cue], cueRow[cue]);
    while (SongPositionOf(BASSMOD_MusicGetPosition()) < threshold) HostOutputAdvance(1, nullptr);
  }

  static void Present(std::uint32_t cuesShown) {
    WorkerStatus.cuesShown = cuesShown;
    NoteCuePresent();
  }
};

TEST_F(CueLagTest, EachCueLagsByTheFramesSinceItsRowWasFirstHeard) {
  struct Case {
    std::uint32_t cue;
    std::uint32_t framesLate;
  };
  // At once, within a 512-frame mixing chunk, across chunks, across rows.
  const Case cases[] = {{0, 0}, {1, 441}, {2, 1323}, {3, 13230}};
  for (const Case& c : cases) {
    PlayUntilHeard(c.cue);
    HostOutputAdvance(c.framesLate, nullptr);
    Present(c.cue + 1);
  }
  ASSERT_EQ(CueLagCount(), std::size(cases));
  for (std::uint32_t n = 0; n < std::size(cases); ++n) {
    EXPECT_DOUBLE_EQ(CueLagMs(n), cases[n].framesLate * 1000.0 / kRate) << "cue " << cases[n].cue;
  }
  EXPECT_EQ(CuesBeforeMusic(), 0u);
}

TEST_F(CueLagTest, ALoopingRunMeasuresEachPassAndKeepsThePassBefore) {
  WorkerStatus.passesStarted = 1;
  PlayUntilHeard(0);
  Present(1);
  PlayUntilHeard(1);
  Present(2);
  ASSERT_EQ(CueLagPassNumber(), 1u);
  ASSERT_EQ(CueLagCount(), 2u);
  // The next pass starts over from its first cue (the music is not rewound
  // here: the cue's row is heard already, and its lag measured).
  WorkerStatus.passesStarted = 2;
  Present(0);
  Present(1);
  EXPECT_EQ(CueLagPassNumber(), 2u);
  EXPECT_EQ(CueLagCount(), 1u);
  EXPECT_EQ(CuesBeforeMusic(), 0u);
  ASSERT_EQ(CueLagCount(CueLagPass::kPrevious), 2u);
  EXPECT_DOUBLE_EQ(CueLagMs(0, CueLagPass::kPrevious), 0.0);
  EXPECT_DOUBLE_EQ(CueLagMs(1, CueLagPass::kPrevious), 0.0);
  EXPECT_EQ(CueLagMs(2, CueLagPass::kPrevious), -1.0);
}

TEST_F(CueLagTest, ACueShownBeforeItsRowIsHeardIsCountedNotMeasured) {
  PlayUntilHeard(0);
  Present(1);
  Present(2);   // cue 2's row is still a few rows away
  EXPECT_EQ(CueLagCount(), 1u);
  EXPECT_EQ(CuesBeforeMusic(), 1u);
}

TEST_F(CueLagTest, OnlyTheFirstPresentOfACueIsMeasured) {
  PlayUntilHeard(0);
  Present(1);
  HostOutputAdvance(kRate, nullptr);
  Present(1);   // a fade step or a pause frame while the same cue stands
  Present(0);   // the next pass begins: nothing shown yet
  EXPECT_EQ(CueLagCount(), 1u);
  EXPECT_DOUBLE_EQ(CueLagMs(0), 0.0);
  EXPECT_EQ(CueLagMs(1), -1.0);
}

// A pause stops the music on the row being heard and plays it again from
// there: the time it stood still is no lag, whether the cue's row was heard
// before the pause or comes after it.
TEST_F(CueLagTest, APauseCountsNoLagForTheTimeTheMusicStoodStill) {
  struct Case {
    const char* what;
    bool rowHeardBeforePause;
    std::uint32_t framesLate;
  };
  const Case cases[] = {{"row heard before the pause", true, 300}, {"row heard after the pause", false, 700}};
  std::uint32_t cue = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rowHeardBeforePause) PlayUntilHeard(cue);
    const std::uint32_t saved = BASSMOD_MusicGetPosition();
    ASSERT_NE(BASSMOD_MusicStop(), 0);
    HostOutputAdvance(2 * kRate, nullptr);
    ASSERT_NE(BASSMOD_MusicPlayEx(saved, kBassmodKeepFlags, 0), 0);
    PlayUntilHeard(cue);
    HostOutputAdvance(c.framesLate, nullptr);
    Present(++cue);
    ASSERT_EQ(CueLagCount(), cue);
    EXPECT_DOUBLE_EQ(CueLagMs(cue - 1), c.framesLate * 1000.0 / kRate);
  }
}

}  // namespace
