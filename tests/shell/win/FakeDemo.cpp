// Stand-ins for what the window procedure calls out to: the music engine and
// the presentation, recording their calls; and the shared control words.
#include "tests/shell/win/FakeDemo.h"

#include "music/Bassmod.h"
#include "sequencer/ControlFlags.h"
#include "video/Video.h"
#include "video/win/DisplayDevice.h"

FakeDemoRecord FakeDemo;
ControlFlagsRecord ControlFlags;

void ResetFakeDemo() { FakeDemo = {}; }
void ResetControlFlags() {
  ControlFlags.quitRequested = 0;
  ControlFlags.pauseRequested = 0;
  ControlFlags.hiddenPictureRequested = 0;
  ControlFlags.savedMusicPosition = 0;
  ControlFlags.pausedTicks = 0;
}

int BASSMOD_SetVolume(std::uint32_t volume) {
  FakeDemo.volumes.push_back(volume);
  return 1;
}
std::uint32_t BASSMOD_MusicGetPosition() { return FakeDemo.position; }
int BASSMOD_MusicStop() {
  ++FakeDemo.stops;
  return 1;
}
int BASSMOD_MusicPlayEx(std::uint32_t position, int flags, int reset) {
  FakeDemo.plays.push_back({position, flags, reset});
  return 1;
}

void PresentFrame() { FakeDemo.presentation.push_back('P'); }
void ClearScreen() { FakeDemo.presentation.push_back('C'); }
void WaitVerticalBlank() { FakeDemo.presentation.push_back('V'); }
bool NoteDisplayChange() { return true; }
void NoteActivation() {}
void ReclaimDisplayMode() {}
