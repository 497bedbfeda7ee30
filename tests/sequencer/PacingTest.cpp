#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sequencer/ControlFlags.h"
#include "sequencer/WorkerStatus.h"
#include "sequencer/host/VirtualClock.h"
#include "tests/sequencer/DemoRun.h"
#include "tests/sequencer/VirtualClockMusic.h"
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
    // A quit found in a music wait or the pause loop comes between blanks; the
    // black frame still waits for the next one.
    EXPECT_TRUE(OnVerticalBlank(last.atUs)) << "black frame at " << last.atUs << " us";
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

// Both requests up at once: the worker ends without entering a pause, at a
// frame tick and at a poll of a music wait alike.
TEST(Quit, IsAnsweredBeforePause) {
  const QuitCase cases[] = {
      {"in the lead-in", [] { AtMs(500, [] { RequestPause(); RequestQuit(); }); }, false},
      {"in a music wait", [] { At([] { return CueOnScreen(5); }, [] { RequestPause(); RequestQuit(); }); }, true},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDemo();
    c.script();
    RunDemo();
    EXPECT_EQ(MessageCount(WM_DEMO_PAUSE), 0u);
    EXPECT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
    EXPECT_EQ(FakeCallCount("MusicPlayEx 0,1,1"), c.musicStarted ? 1u : 0u);
  }
}

// Escape pressed at any moment of a pause: the pause loop looks every 50 ms.
// On a display without vertical-blank waits the black frame and WM_DEMO_ENDED
// follow at once, so the time measured is the worker's alone.
TEST(Quit, WhilePausedEndsTheWorkerWithinFiftyMilliseconds) {
  for (std::uint64_t afterMs : {1, 20, 49, 50, 120}) {
    SCOPED_TRACE(testing::Message() << "Escape " << afterMs << " ms into the pause");
    ResetDemo(80000, 0, 0);
    std::uint64_t escapeUs = ~std::uint64_t{0};
    At([] { return CueOnScreen(3); }, RequestPause);
    At([] { return MessageCount(WM_DEMO_PAUSE) == 1; },
       [&] { escapeUs = PostedMessages().back().atUs + afterMs * 1000; });
    At([&] { return NowUs() >= escapeUs; }, RequestQuit);
    RunDemo();
    ASSERT_EQ(MessageCount(WM_DEMO_ENDED), 1u);
    const std::uint64_t endedUs = PostedMessages().back().atUs;
    EXPECT_GE(endedUs, escapeUs);
    EXPECT_LE(endedUs - escapeUs, 50000u);
    EXPECT_TRUE(demoRun.presents.back().screenBlack);
    EXPECT_EQ(demoRun.presents.back().atUs, endedUs);
  }
}

// A pause in the lead-in leaves its length in pausedTicks; the first title
// fade must start from its own clock, not take that pause off again.
TEST(Pause, BeforeAFadeLeavesTheFadeItsWholeLength) {
  ResetDemo();
  AtMs(400, RequestPause);
  AtMs(3400, [] { ControlFlags.pauseRequested.store(0); });
  At([] { return WorkerStatus.fadesStarted == 2; }, RequestQuit);
  RunDemo();
  ASSERT_EQ(MessageCount(WM_DEMO_RESUME), 1u);
  std::vector<PresentRecord> fade;
  for (const PresentRecord& p : demoRun.presents) {
    if (p.fading == 1 && p.fadesStarted == 1) fade.push_back(p);
  }
  ASSERT_GE(fade.size(), 2u);
  EXPECT_GE(fade.size(), 59u) << "one upload per frame over 945 ms at 60 Hz";
  EXPECT_GE(fade.back().atUs - fade.front().atUs + 1000, 63u * 15 * 1000);
}

// A pause request taken back before the worker looks leaves no trace. The
// request goes up during a frame tick's sleep and down during its blank wait,
// so the worker runs in between; the second case, taken back one tick later,
// shows that the first really straddles a look.
TEST(Pause, SetAndClearedBetweenTwoPollsLeavesNoTrace) {
  struct Case {
    const char* name;
    int clearAfterMoves;   // clock moves between raising and taking back
    std::size_t pauses;
  };
  const Case cases[] = {{"cleared before the tick looks", 1, 0}, {"cleared after the tick looked", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDemo();
    int movesLeft = c.clearAfterMoves;
    // In the lead-in only frame ticks run: a move off a blank ends a sleep.
    At([] { return NowUs() >= 500000 && !OnVerticalBlank(NowUs()); }, [&] {
      RequestPause();
      At([&] { return --movesLeft < 0; }, [] { ControlFlags.pauseRequested.store(0); });
    });
    AtMs(1000, RequestQuit);
    RunDemo();
    EXPECT_EQ(MessageCount(WM_DEMO_PAUSE), c.pauses);
    EXPECT_EQ(MessageCount(WM_DEMO_RESUME), c.pauses);
  }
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
