#include "sequencer/Timeline.h"

#include "assets/AssetBank.h"
#include "music/Bassmod.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/FramePacing.h"
#include "sequencer/PaletteFader.h"
#include "sequencer/Sequencer.h"
#include "sequencer/SequencerPlatform.h"
#include "sequencer/TimelineTables.h"
#include "sequencer/WorkerStatus.h"
#include "shell/RunSettings.h"
#include "video/Video.h"

const std::uint8_t* frameTable[kFrameTableEntries];

namespace {

constexpr std::uint32_t kMusicPollMs = 10;
constexpr int kPlayFlags = 1;

const std::uint8_t* Picture(std::uint32_t bankIndex) { return frameTable[bankIndex - 1]; }

const std::uint8_t* PaletteOf(TitlePalette palette) {
  switch (palette) {
    case TitlePalette::kLogo: return LogoPalette;
    case TitlePalette::kMain: return MainPalette;
    case TitlePalette::kBlack: break;
  }
  return BlackPalette;
}

void FillFrameTable() {
  for (std::uint32_t k = 0; k < kFrameTableEntries; ++k) frameTable[k] = PictureBank + (k + 1) * kPictureBytes;
}

// Touches every byte of the pictures once, so that the pages of the image are
// in memory before the music starts and the first showing of a picture does
// not stall on them.
void TouchPictures() {
  const volatile std::uint8_t* byte = PictureBank + kPictureBytes;
  std::uint8_t sink = 0;
  for (std::size_t i = 0; i < kFrameTableEntries * kPictureBytes; ++i) sink = sink ^ byte[i];
  static_cast<void>(sink);
}

void RunPass() {
  FlushFrameToScreen();
  for (std::uint32_t tick = 0; tick < kLeadInTicks; ++tick) FrameTick();
  BASSMOD_MusicPlayEx(0, kPlayFlags, 1);
  ++WorkerStatus.passesStarted;
  WorkerStatus.cuesShown = 0;
  for (std::uint32_t t = 0; t < kTitleCount; ++t) {
    RunTimedFade(PaletteOf(titleFrom[t]), PaletteOf(titleTo[t]), Picture(titlePicture[t]), titleStepMs[t]);
  }
  ClearFrame();
  PrepareFade(MainPalette, MainPalette);
  FadeStep();
  UploadAndPresent();
  ControlFlags.hiddenPictureRequested.store(0);
  for (std::uint32_t cue = 0; cue < kCueCount; ++cue) {
    WaitForSongPosition(cueOrder[cue], cueRow[cue]);
    WorkerStatus.cuesShown = cue + 1;
    ShowPicture(Picture(cuePicture[cue]));
  }
  WaitForSongPosition(kEndingOrder, kEndingRow);
  ShowPicture(Picture(kEndingPicture));
  RunTimedFade(MainPalette, BlackPalette, Picture(kEndingPicture), kEndingStepMs);
  BASSMOD_MusicStop();
}

}  // namespace

void WaitForSongPosition(std::uint32_t order, std::uint32_t row) {
  const std::uint32_t threshold = SongThreshold(order, row);
  FlushFrameToScreen();
  for (;;) {
    if (ControlFlags.hiddenPictureRequested.load() == 1) ShowHiddenPicture();
    CheckQuit();
    CheckPause();
    RecoverLostDisplay();
    PlatformSleep(kMusicPollMs);
    if (SongPositionOf(BASSMOD_MusicGetPosition()) >= threshold) return;
  }
}

void ShowHiddenPicture() {
  ShowPicture(PictureBank + kHiddenPicture * kPictureBytes);
  FlushFrameToScreen();
  for (;;) FrameTick();
}

std::uint32_t RunSequencer() {
  // A frame that cannot reach a lost surface is not worth waiting for once
  // the user has quit: the worker then goes on to its black frame and ends.
  SetLostSurfaceGiveUp(AnswerWhileDisplayLost);
  try {
    ClearScreen();
    ClearFrame();
    FillFrameTable();
    TouchPictures();
    for (;;) {
      RunPass();
      if (RunSettings.loopDemo.load() == 0) EndWorker();
      ClearFrame();
    }
  } catch (const WorkerEnded&) {
  }
  return 0;
}
