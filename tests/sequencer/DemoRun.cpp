#include "tests/sequencer/DemoRun.h"

#include <algorithm>
#include <cstring>

#include "music/Bassmod.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/PaletteFader.h"
#include "sequencer/PauseAnswer.h"
#include "sequencer/Sequencer.h"
#include "sequencer/WorkerReset.h"
#include "sequencer/WorkerStatus.h"
#include "sequencer/host/VirtualClock.h"
#include "shell/RunSettings.h"
#include "tests/sequencer/VirtualClockMusic.h"
#include "video/Video.h"
#include "video/host/HostDisplay.h"

DemoRun demoRun;

namespace {
void OnPresent(const std::uint32_t* screen) {
  PresentRecord record{VirtualNowUs(), WorkerStatus.shownPicture, WorkerStatus.fading, WorkerStatus.fadesStarted,
                       WorkerStatus.cuesShown, FadeTiming.fadeStepsDone, {}, true};
  std::memcpy(record.palette.data(), HardwarePalette, record.palette.size());
  record.screenBlack = std::all_of(screen, screen + kHostScreenPixels, [](std::uint32_t p) { return p == 0; });
  demoRun.presents.push_back(record);
}

void OnClockMoved(std::uint64_t) {
  // By index, and the action copied out: an action may script further ones.
  for (std::size_t i = 0; i < demoRun.actions.size(); ++i) {
    if (demoRun.actions[i].done || !demoRun.actions[i].when()) continue;
    demoRun.actions[i].done = true;
    const std::function<void()> act = demoRun.actions[i].act;
    act();
  }
}

// What the window thread does with the worker's messages: the program's own
// answer, and a note of the end.
void OnMessage(unsigned message) {
  if (AnswerPauseMessage(message)) return;
  if (message == WM_DEMO_ENDED) {
    demoRun.engineCallsAtEnd = fakeMusic.calls.size();
    demoRun.presentsAtEnd = demoRun.presents.size();
  }
}
}  // namespace

void ResetDemo(std::uint64_t rowUs, std::uint32_t loopDemo, std::uint32_t refreshHz) {
  demoRun = DemoRun{};
  ResetWorkerRecords();
  RunSettings.loopDemo.store(loopDemo);
  ResetHostDisplay();
  ResetVirtualClock(refreshHz);
  SetHostPresentObserver(OnPresent);
  VirtualClockObserver observer;
  observer.clockMoved = OnClockMoved;
  observer.messagePosted = OnMessage;
  SetVirtualClockObserver(observer);
  ResetFakeMusic(rowUs);
}

void At(std::function<bool()> when, std::function<void()> act) {
  demoRun.actions.push_back({std::move(when), std::move(act)});
}

void AtMs(std::uint64_t ms, std::function<void()> act) {
  At([ms] { return VirtualNowUs() >= ms * 1000; }, std::move(act));
}

void RunDemo() { demoRun.result = RunSequencer(); }

std::uint64_t NowUs() { return VirtualNowUs(); }

std::uint64_t VerticalBlankAt(std::uint64_t us, std::uint32_t refreshHz) { return us * refreshHz / 1000000; }

bool OnVerticalBlank(std::uint64_t us, std::uint32_t refreshHz) {
  // Blank k begins at ceil(k * 1e6 / refreshHz) us, as on the virtual clock.
  const std::uint64_t k = VerticalBlankAt(us, refreshHz);
  return (k * 1000000 + refreshHz - 1) / refreshHz == us;
}

std::size_t MessageCount(unsigned message) {
  const auto& messages = PostedMessages();
  return static_cast<std::size_t>(
      std::count_if(messages.begin(), messages.end(), [&](const PostedMessage& m) { return m.message == message; }));
}

bool CueOnScreen(std::uint32_t n) { return !demoRun.presents.empty() && demoRun.presents.back().cuesShown == n; }
