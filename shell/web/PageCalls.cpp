// The calls the page's script makes into the program. Only PomeliraPlay
// waits (through asyncify); the others return at once and may come in while
// the demo is waiting.
#include <emscripten.h>

#include <cstdint>

#include "music/Bassmod.h"
#include "sequencer/WorkerStatus.h"
#include "shell/CueLag.h"
#include "shell/web/PageShell.h"

namespace {
// What the page may read, by number (web/page-main.js names them).
enum class Reading : int {
  kShownPicture,
  kCuesShown,
  kPassesStarted,
  kFading,
  kPaused,
  kVolume,
  kMuted,
  kRunning,
  kCueLags,
  kCuesBeforeMusic,
  kSongPosition,
  kCueLagPass,
  kPreviousPassCueLags,
};

double Read(Reading reading) {
  switch (reading) {
    case Reading::kShownPicture: return WorkerStatus.shownPicture;
    case Reading::kCuesShown: return WorkerStatus.cuesShown;
    case Reading::kPassesStarted: return WorkerStatus.passesStarted;
    case Reading::kFading: return WorkerStatus.fading;
    case Reading::kPaused: return PageState.paused;
    case Reading::kVolume: return PageState.currentVolume;
    case Reading::kMuted: return PageState.muted;
    case Reading::kRunning: return PageState.running;
    case Reading::kCueLags: return CueLagCount();
    case Reading::kCuesBeforeMusic: return CuesBeforeMusic();
    case Reading::kSongPosition: return PageState.running == 1 ? BASSMOD_MusicGetPosition() : 0;
    case Reading::kCueLagPass: return CueLagPassNumber();
    case Reading::kPreviousPassCueLags: return CueLagCount(CueLagPass::kPrevious);
  }
  return -1;
}
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void pomeliraPlay(int musicEnabled, int loopDemo) { PlayDemo(musicEnabled != 0, loopDemo != 0); }
EMSCRIPTEN_KEEPALIVE void pomeliraKey(int keyCode) { PressKey(static_cast<std::uint32_t>(keyCode)); }
EMSCRIPTEN_KEEPALIVE void pomeliraMouse(int buttonsDown) { PressMouse(static_cast<std::uint32_t>(buttonsDown)); }
EMSCRIPTEN_KEEPALIVE double pomeliraRead(int reading) { return Read(static_cast<Reading>(reading)); }
EMSCRIPTEN_KEEPALIVE double pomeliraCueLag(int n, int previousPass) {
  return CueLagMs(static_cast<std::uint32_t>(n), previousPass != 0 ? CueLagPass::kPrevious : CueLagPass::kCurrent);
}
}
