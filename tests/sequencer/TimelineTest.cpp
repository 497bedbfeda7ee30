#include <gtest/gtest.h>

#include <algorithm>

#include "assets/AssetBank.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/TimelineTables.h"
#include "sequencer/WorkerStatus.h"
#include "sequencer/host/VirtualClock.h"
#include "tests/sequencer/DemoRun.h"
#include "tests/sequencer/VirtualClockMusic.h"

namespace {

void RequestQuit() { ControlFlags.quitRequested.store(kRequestSet); }
void RequestPause() { ControlFlags.pauseRequested.store(kRequestSet); }

constexpr std::uint64_t kPollUs = 10000;
constexpr std::uint64_t kFrameTickUs = 10000 + 1000000 / 60 + 1;

const std::uint8_t* PaletteOf(TitlePalette p) {
  return p == TitlePalette::kLogo ? LogoPalette : p == TitlePalette::kMain ? MainPalette : BlackPalette;
}

// HardwarePalette byte i at the end of a fade: a rising component stops one below.
std::uint8_t FadeEnd(const std::uint8_t* from, const std::uint8_t* to, int i) {
  const int component = (i / 4) * 3 + i % 4;
  return static_cast<std::uint8_t>((to[component] > from[component] ? to[component] - 1 : to[component]) * 4);
}

void ExpectFadeEnd(const PresentRecord& p, const std::uint8_t* from, const std::uint8_t* to) {
  for (int i = 0; i < 1024; ++i) {
    if (i % 4 == 3) continue;
    ASSERT_EQ(p.palette[i], FadeEnd(from, to, i)) << "palette byte " << i;
  }
}

// Every cue is shown once, in order, with its picture, after the music reached
// its position and within one poll plus one frame tick of it.
void ExpectCuesInStep(std::uint32_t upTo) {
  std::uint32_t seen = 0;
  for (const PresentRecord& p : demoRun.presents) {
    if (p.cuesShown == seen) continue;
    ASSERT_EQ(p.cuesShown, seen + 1) << "cues out of order";
    seen = p.cuesShown;
    const std::uint32_t cue = seen - 1;
    SCOPED_TRACE(testing::Message() << "cue " << seen << " at (" << int{cueOrder[cue]} << "," << int{cueRow[cue]} << ")");
    EXPECT_EQ(p.shownPicture, cuePicture[cue]);
    const std::uint64_t reached = FakeRowReachedUs(cueOrder[cue], cueRow[cue]);
    ASSERT_GE(p.atUs, reached);
    EXPECT_LE(p.atUs - reached, kPollUs + kFrameTickUs);
  }
  EXPECT_EQ(seen, upTo);
}

TEST(Timeline, AWholePassWithoutLoop) {
  ResetDemo();
  RunDemo();
  const auto& presents = demoRun.presents;

  // The eight titles: their pictures, their times, their end palettes.
  for (std::uint32_t t = 0; t < kTitleCount; ++t) {
    SCOPED_TRACE(testing::Message() << "title " << t + 1);
    std::vector<PresentRecord> fade;
    std::copy_if(presents.begin(), presents.end(), std::back_inserter(fade),
                 [&](const PresentRecord& p) { return p.fading == 1 && p.fadesStarted == t + 1; });
    ASSERT_GE(fade.size(), 2u);
    for (const PresentRecord& p : fade) ASSERT_EQ(p.shownPicture, titlePicture[t]);
    const std::uint64_t duration = fade.back().atUs - fade.front().atUs;
    EXPECT_GE(duration + 1000, 63ull * titleStepMs[t] * 1000);
    EXPECT_LE(duration, 63ull * titleStepMs[t] * 1000 + kFrameTickUs + 1000);
    ExpectFadeEnd(fade.back(), PaletteOf(titleFrom[t]), PaletteOf(titleTo[t]));
  }

  // MainPalette goes up exactly, over a black frame, before the first cue.
  // (The black frame of the ClearFrame before it still shows the old palette.)
  const auto mainUp = std::find_if(presents.rbegin(), presents.rend(), [](const PresentRecord& p) {
    return p.fadesStarted == 8 && p.fading == 0 && p.cuesShown == 0;
  });
  ASSERT_NE(mainUp, presents.rend());
  EXPECT_TRUE(mainUp->screenBlack);
  for (int i = 0; i < 1024; ++i) {
    if (i % 4 != 3) {
      ASSERT_EQ(mainUp->palette[i], MainPalette[(i / 4) * 3 + i % 4] * 4);
    }
  }

  ExpectCuesInStep(kCueCount);

  // The ending: picture 13 once more, faded to black in 630 ms, music stopped,
  // a black frame and the end.
  std::vector<PresentRecord> ending;
  std::copy_if(presents.begin(), presents.end(), std::back_inserter(ending),
               [](const PresentRecord& p) { return p.fadesStarted == 9 && p.fading == 1; });
  ASSERT_GE(ending.size(), 2u);
  EXPECT_EQ(ending.front().shownPicture, 13);
  EXPECT_GE(ending.front().atUs, FakeRowReachedUs(kEndingOrder, kEndingRow));
  EXPECT_GE(ending.back().atUs - ending.front().atUs + 1000, 630000u);
  ExpectFadeEnd(ending.back(), MainPalette, BlackPalette);
  EXPECT_TRUE(presents.back().screenBlack);

  // Every present follows a vertical-blank wait, a frame tick's or the black
  // frame's own, so each lands as a blank begins and no two share one.
  for (std::size_t i = 0; i < presents.size(); ++i) {
    ASSERT_TRUE(OnVerticalBlank(presents[i].atUs)) << "present " << i << " at " << presents[i].atUs << " us";
    if (i > 0) {
      ASSERT_GT(VerticalBlankAt(presents[i].atUs), VerticalBlankAt(presents[i - 1].atUs)) << "present " << i;
    }
  }

  EXPECT_EQ(FakeCallCount("MusicPlayEx 0,1,1"), 1u);
  EXPECT_EQ(FakeCallCount("MusicStop"), 1u);
  EXPECT_EQ(fakeMusic.calls.back().call, "MusicStop");
  EXPECT_GT(fakeMusic.calls.back().atUs, ending.back().atUs - 1);
  EXPECT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
  EXPECT_EQ(demoRun.result, 0u);
}

TEST(Timeline, LoopRestartsTheMusicAtOrderZeroAfterAHundredBlackTicks) {
  ResetDemo(80000, 1);
  At([] { return WorkerStatus.passesStarted == 2; }, [] { AtMs(NowUs() / 1000 + 100, RequestQuit); });
  RunDemo();
  ASSERT_EQ(FakeCallCount("MusicPlayEx 0,1,1"), 2u);
  std::uint64_t stoppedAt = 0, restartedAt = 0;
  for (const ClockedMusicCall& c : fakeMusic.calls) {
    if (c.call == "MusicStop") stoppedAt = c.atUs;
    if (c.call == "MusicPlayEx 0,1,1") restartedAt = c.atUs;
  }
  ASSERT_LT(stoppedAt, restartedAt);
  EXPECT_GE(restartedAt - stoppedAt, 100 * (1000000u / 60)) << "a hundred frame ticks, each to a vertical blank";
  EXPECT_LE(restartedAt - stoppedAt, 100 * kFrameTickUs);
  // The only present between the two passes is the black frame.
  for (const PresentRecord& p : demoRun.presents) {
    if (p.atUs > stoppedAt && p.atUs <= restartedAt) {
      EXPECT_TRUE(p.screenBlack && p.shownPicture == kNoPicture);
    }
  }
  EXPECT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
}

TEST(Timeline, HiddenPictureDuringTheCuesStaysUntilQuit) {
  ResetDemo();
  std::uint64_t requestedAt = 0;
  At([] { return CueOnScreen(20); }, [&] {
    requestedAt = NowUs();
    ControlFlags.hiddenPictureRequested.store(1);
    AtMs(NowUs() / 1000 + 5000, RequestQuit);
  });
  RunDemo();
  const std::size_t callsAtRequest = static_cast<std::size_t>(
      std::count_if(fakeMusic.calls.begin(), fakeMusic.calls.end(), [&](const ClockedMusicCall& c) { return c.atUs <= requestedAt; }));
  const auto& presents = demoRun.presents;
  const auto hidden = std::find_if(presents.begin(), presents.end(), [&](const PresentRecord& p) { return p.atUs > requestedAt; });
  ASSERT_NE(hidden, presents.end());
  EXPECT_EQ(hidden->shownPicture, 0);
  EXPECT_LE(hidden->atUs - requestedAt, kPollUs + kFrameTickUs);
  for (auto p = hidden; p != presents.end() - 1; ++p) EXPECT_EQ(p->shownPicture, 0);
  EXPECT_TRUE(presents.back().screenBlack);
  EXPECT_EQ(fakeMusic.calls.size(), callsAtRequest) << "nothing after the poll that was under way";
  EXPECT_GE(NowUs() - requestedAt, 5000000u);
}

TEST(Timeline, HiddenRequestDuringTheTitlesIsForgotten) {
  ResetDemo();
  At([] { return WorkerStatus.fadesStarted == 3; }, [] { ControlFlags.hiddenPictureRequested.store(1); });
  At([] { return CueOnScreen(3); }, RequestQuit);
  RunDemo();
  for (const PresentRecord& p : demoRun.presents) EXPECT_NE(p.shownPicture, 0);
  EXPECT_EQ(demoRun.presents.back().cuesShown, 3u);
}

TEST(Timeline, PausedInTheCueListTheCuesFollowTheMusic) {
  ResetDemo();
  At([] { return CueOnScreen(70); }, RequestPause);
  At([] { return MessageCount(WM_DEMO_PAUSE) == 1; },
     [] { AtMs(NowUs() / 1000 + 3000, [] { ControlFlags.pauseRequested.store(0); }); });
  RunDemo();
  EXPECT_EQ(MessageCount(WM_DEMO_RESUME), 1u);
  ExpectCuesInStep(kCueCount);
}

TEST(Timeline, AnEngineReportingAllOnesRunsThroughTheCuesOnePerPoll) {
  ResetDemo();
  fakeMusic.reportAllOnes = true;
  RunDemo();
  std::uint32_t seen = 0;
  std::uint64_t previousCueUs = 0;
  for (const PresentRecord& p : demoRun.presents) {
    if (p.cuesShown != seen) {
      EXPECT_EQ(p.shownPicture, cuePicture[seen]);
      // Even a position already passed costs one poll, then the frame tick.
      if (seen > 0) {
        EXPECT_GE(p.atUs - previousCueUs, kPollUs + 10000);
      }
      previousCueUs = p.atUs;
    }
    seen = p.cuesShown;
  }
  EXPECT_EQ(seen, kCueCount);
  EXPECT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
}

}  // namespace
