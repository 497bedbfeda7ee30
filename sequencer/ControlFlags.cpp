#include "sequencer/ControlFlags.h"

ControlFlagsRecord ControlFlags;

void ResetControlFlags() {
  for (auto* word : {&ControlFlags.quitRequested, &ControlFlags.pauseRequested, &ControlFlags.hiddenPictureRequested,
                     &ControlFlags.savedMusicPosition, &ControlFlags.pausedTicks}) {
    word->store(0);
  }
}
