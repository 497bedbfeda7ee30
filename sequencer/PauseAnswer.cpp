#include "sequencer/PauseAnswer.h"

#include "music/Bassmod.h"
#include "sequencer/ControlFlags.h"

bool AnswerPauseMessage(unsigned message) {
  switch (message) {
    case WM_DEMO_PAUSE:
      ControlFlags.savedMusicPosition.store(BASSMOD_MusicGetPosition());
      BASSMOD_MusicStop();
      return true;
    case WM_DEMO_RESUME:
      BASSMOD_MusicPlayEx(ControlFlags.savedMusicPosition.load(), kBassmodKeepFlags, 0);
      return true;
    default:
      return false;
  }
}
