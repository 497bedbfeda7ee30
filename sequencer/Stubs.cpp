// Placeholder worker until the timeline lands: waits for quit, then ends.
#include "sequencer/ControlFlags.h"
#include "sequencer/Sequencer.h"
#include "sequencer/SequencerPlatform.h"

ControlFlagsRecord ControlFlags;

void ResetControlFlags() {
  for (auto* word : {&ControlFlags.quitRequested, &ControlFlags.pauseRequested, &ControlFlags.hiddenPictureRequested,
                     &ControlFlags.savedMusicPosition, &ControlFlags.pausedTicks}) {
    word->store(0);
  }
}

std::uint32_t RunSequencer() {
  while (ControlFlags.quitRequested.load() != kRequestSet) PlatformSleep(10);
  PostToMainWindow(WM_DEMO_ENDED);
  return 0;
}
