#include "sequencer/ControlFlags.h"

#include <initializer_list>

ControlFlagsRecord ControlFlags;

void ResetControlFlags() {
  for (auto* word : {&ControlFlags.quitRequested, &ControlFlags.pauseRequested, &ControlFlags.hiddenPictureRequested,
                     &ControlFlags.savedMusicPosition, &ControlFlags.pausedTicks}) {
    word->store(0);
  }
}
