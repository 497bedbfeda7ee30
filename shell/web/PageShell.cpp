#include "shell/web/PageShell.h"

#include "assets/AssetBank.h"
#include "music/Bassmod.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/FramePacing.h"
#include "sequencer/PauseAnswer.h"
#include "sequencer/Sequencer.h"
#include "sequencer/WorkerReset.h"
#include "sequencer/web/FrameClock.h"
#include "shell/MusicStartup.h"
#include "shell/RunSettings.h"
#include "shell/VolumeStep.h"
#include "shell/CueLag.h"
#include "video/web/CanvasDisplay.h"

PageStateRecord PageState;

namespace {
constexpr std::uint32_t kSampleRate = 44100;

void ApplyVolume() {
  if (PageState.muted == 0) BASSMOD_SetVolume(PageState.currentVolume);
}

void ToggleMute() {
  if (RunSettings.musicEnabled.load() == 0) return;   // greyed, as in the window's menu
  PageState.muted ^= 1;
  BASSMOD_SetVolume(PageState.muted == 1 ? 0 : PageState.currentVolume);
}

void ChangeVolume(bool up) {
  if (RunSettings.musicEnabled.load() == 0) return;
  PageState.currentVolume = SteppedVolume(PageState.currentVolume, up);
  ApplyVolume();
}

void TogglePause() {
  PageState.paused ^= 1;
  ControlFlags.pauseRequested.store(PageState.paused == 1 ? kRequestSet : 0);
}

// The window thread's answers to the worker; here they run at once.
// WM_DEMO_ENDED needs none: PlayDemo returns once the worker has left.
void OnWorkerMessage(unsigned message) { AnswerPauseMessage(message); }

void ResetRun(bool musicEnabled, bool loopDemo) {
  ResetWorkerRecords();
  RunSettings.windowed.store(1);
  RunSettings.musicEnabled.store(musicEnabled ? 1 : 0);
  RunSettings.loopDemo.store(loopDemo ? 1 : 0);
  ResetCanvasDisplay();
  ResetCueLag(kSampleRate);
  PageState = PageStateRecord{};
}
}  // namespace

void PlayDemo(bool musicEnabled, bool loopDemo) {
  ResetRun(musicEnabled, loopDemo);
  SetWorkerMessageSink(OnWorkerMessage);
  SetCanvasPresentObserver(NoteCuePresent);
  PageState.currentVolume = OpenMusicEngine(musicEnabled ? 1 : 0, MusicModule);
  PageState.running = 1;
  RunSequencer();
  PageState.running = 0;
  BASSMOD_MusicStop();
  BASSMOD_MusicFree();
  BASSMOD_Free();
}

void PressKey(std::uint32_t keyCode) {
  switch (keyCode) {
    case kKeyEscape: ControlFlags.quitRequested.store(kRequestSet); break;
    case kKeyP:
    case kKeyPause: TogglePause(); break;
    case kKeyM: ToggleMute(); break;
    case kKeyPadPlus: ChangeVolume(true); break;
    case kKeyPadMinus: ChangeVolume(false); break;
    default: break;
  }
}

void PressMouse(std::uint32_t buttonsDown) {
  const std::uint32_t both = kLeftButton | kRightButton;
  if ((buttonsDown & both) == both) ControlFlags.hiddenPictureRequested.store(1);
}
