#include <gtest/gtest.h>

#include <cstring>

#include "sequencer/ControlFlags.h"
#include "sequencer/WorkerStatus.h"
#include "sequencer/host/VirtualClock.h"
#include "tests/sequencer/DemoRun.h"
#include "tests/sequencer/FakeEngine.h"
#include "video/Video.h"
#include "video/host/HostDisplay.h"

namespace {

void RequestQuit() { ControlFlags.quitRequested.store(kRequestSet); }
void RequestPause() { ControlFlags.pauseRequested.store(kRequestSet); }
void RequestHidden() { ControlFlags.hiddenPictureRequested.store(1); }

struct QuitCase {
  const char* name;
  void (*script)();
  bool musicStarted;
};

const QuitCase kQuitCases[] = {
    {"in the lead-in", [] { AtMs(500, RequestQuit); }, false},
    {"in a title fade",
     [] { At([] { return WorkerStatus.fadesStarted == 3; }, [] { AtMs(NowUs() / 1000 + 400, RequestQuit); }); }, true},
    {"in a music wait", [] { At([] { return CueOnScreen(5); }, RequestQuit); }, true},
    {"in the black wait before the first cue",
     [] { At([] { return WorkerStatus.fadesStarted == 8 && !WorkerStatus.fading; }, RequestQuit); }, true},
    {"while paused in a music wait",
     [] {
       At([] { return CueOnScreen(3); }, RequestPause);
       At([] { return MessageCount(WM_DEMO_PAUSE) == 1; }, [] { AtMs(NowUs() / 1000 + 400, RequestQuit); });
     },
     true},
    {"in the hidden-picture loop",
     [] {
       At([] { return CueOnScreen(7); }, RequestHidden);
       At([] { return WorkerStatus.shownPicture == 0; }, [] { AtMs(NowUs() / 1000 + 700, RequestQuit); });
     },
     true},
};

TEST(Quit, FromEveryKindOfWaitShowsBlackPostsEndedOnceAndDoesNothingMore) {
  for (const QuitCase& c : kQuitCases) {
    SCOPED_TRACE(c.name);
    ResetDemo();
    c.script();
    RunDemo();
    EXPECT_EQ(demoRun.result, 0u);
    ASSERT_FALSE(PostedMessages().empty());
    EXPECT_EQ(PostedMessages().back().message, WM_DEMO_ENDED);
    EXPECT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
    EXPECT_EQ(MessageCount(WM_DEMO_RESUME), 0u) << "a pause ended by quit is never resumed";
    ASSERT_FALSE(demoRun.presents.empty());
    const PresentRecord& last = demoRun.presents.back();
    EXPECT_TRUE(last.screenBlack);
    EXPECT_EQ(last.shownPicture, kNoPicture);
    EXPECT_EQ(demoRun.presentsAtEnd, demoRun.presents.size()) << "no present after WM_DEMO_ENDED";
    EXPECT_EQ(demoRun.engineCallsAtEnd, fakeMusic.calls.size()) << "no engine call after WM_DEMO_ENDED";
    EXPECT_EQ(std::memcmp(last.palette.data(), HardwarePalette, 1024), 0) << "no fade step after the black frame";
    EXPECT_EQ(FakeCallCount("MusicPlayEx 0,1,1"), c.musicStarted ? 1u : 0u);
    EXPECT_EQ(FakeCallCount("MusicStop"), MessageCount(WM_DEMO_PAUSE)) << "only the window stops the music";
  }
}

TEST(Quit, IsWhatMakesTheDisplayGiveUpALostSurface) {
  ResetDemo();
  AtMs(500, RequestQuit);
  RunDemo();
  const LostSurfaceGiveUpQuery giveUp = HostLostSurfaceGiveUp();
  ASSERT_NE(giveUp, nullptr) << "the worker never handed the display its quit rule";
  EXPECT_TRUE(giveUp());
  for (std::uint32_t notQuit : {0u, 1u, kRequestSet - 1}) {
    ControlFlags.quitRequested.store(notQuit);
    EXPECT_FALSE(giveUp()) << notQuit;
  }

  // Paused while another program has the screen: the window stops the music
  // as at any pause, and the wait for the screen goes on after it.
  ControlFlags.quitRequested.store(0);
  RequestPause();
  const std::uint64_t pausedAtUs = NowUs();
  AtMs(pausedAtUs / 1000 + 300, [] { ControlFlags.pauseRequested.store(0); });
  EXPECT_FALSE(giveUp());
  EXPECT_GE(NowUs() - pausedAtUs, 300000u);
  EXPECT_EQ(MessageCount(WM_DEMO_PAUSE), 1u);
  EXPECT_EQ(MessageCount(WM_DEMO_RESUME), 1u);
}

TEST(Pause, HoldsTheWorkerAndGoesOnWhereItWas) {
  // Paused in the cue list for two seconds: nothing is presented meanwhile,
  // the music is stopped by the window, and the cues carry on with it.
  ResetDemo();
  At([] { return CueOnScreen(30); }, RequestPause);
  At([] { return MessageCount(WM_DEMO_PAUSE) == 1; },
     [] { AtMs(NowUs() / 1000 + 2000, [] { ControlFlags.pauseRequested.store(0); }); });
  At([] { return CueOnScreen(40); }, RequestQuit);
  RunDemo();
  ASSERT_EQ(MessageCount(WM_DEMO_PAUSE), 1u);
  ASSERT_EQ(MessageCount(WM_DEMO_RESUME), 1u);
  std::uint64_t pausedAt = 0, resumedAt = 0;
  for (const PostedMessage& m : PostedMessages()) {
    if (m.message == WM_DEMO_PAUSE) pausedAt = m.atUs;
    if (m.message == WM_DEMO_RESUME) resumedAt = m.atUs;
  }
  EXPECT_GE(resumedAt - pausedAt, 2000000u);
  EXPECT_LE(resumedAt - pausedAt, 2050000u) << "the pause loop looks every 50 ms";
  std::uint32_t cuesBefore = 0, cuesAfter = 0;
  for (const PresentRecord& p : demoRun.presents) {
    EXPECT_FALSE(p.atUs > pausedAt && p.atUs < resumedAt) << "present while paused";
    (p.atUs <= pausedAt ? cuesBefore : cuesAfter) = p.cuesShown;
  }
  EXPECT_EQ(cuesBefore, 30u);
  EXPECT_EQ(cuesAfter, 40u);
  EXPECT_EQ(ControlFlags.pausedTicks.load(), resumedAt / 1000 - pausedAt / 1000);
}

TEST(Pause, SetAndClearedBetweenTwoPollsLeavesNoTrace) {
  ResetDemo();
  At([] { return CueOnScreen(2); }, [] {
    RequestPause();
    ControlFlags.pauseRequested.store(0);
  });
  At([] { return CueOnScreen(4); }, RequestQuit);
  RunDemo();
  EXPECT_EQ(MessageCount(WM_DEMO_PAUSE), 0u);
  EXPECT_EQ(MessageCount(WM_DEMO_RESUME), 0u);
}

TEST(Pause, WorksInTheHiddenPictureLoop) {
  ResetDemo();
  At([] { return CueOnScreen(3); }, RequestHidden);
  At([] { return WorkerStatus.shownPicture == 0; }, [] {
    RequestPause();
    AtMs(NowUs() / 1000 + 1000, [] { ControlFlags.pauseRequested.store(0); });
  });
  At([] { return MessageCount(WM_DEMO_RESUME) == 1; }, [] { AtMs(NowUs() / 1000 + 300, RequestQuit); });
  RunDemo();
  EXPECT_EQ(MessageCount(WM_DEMO_PAUSE), 1u);
  EXPECT_EQ(MessageCount(WM_DEMO_RESUME), 1u);
  EXPECT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
}

}  // namespace
