#include "sequencer/FramePacing.h"

#include <cstring>

#include "assets/AssetBank.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/SequencerPlatform.h"
#include "sequencer/WorkerStatus.h"
#include "video/Video.h"

namespace {
constexpr std::uint32_t kFrameSleepMs = 10;
constexpr std::uint32_t kPausePollMs = 50;

std::int32_t BankIndexOf(const std::uint8_t* picture) {
  // Compared as addresses: a picture from outside the bank (a test fixture) is
  // not part of the same array, so pointer subtraction would not be defined.
  const auto address = reinterpret_cast<std::uintptr_t>(picture);
  const auto bank = reinterpret_cast<std::uintptr_t>(PictureBank);
  if (address < bank || address - bank >= kPictureCount * kPictureBytes) return kNoPicture;
  return static_cast<std::int32_t>((address - bank) / kPictureBytes);
}
}  // namespace

void ShowPicture(const std::uint8_t* picture) {
  std::memcpy(BackBuffer, picture, sizeof BackBuffer);
  WorkerStatus.shownPicture = BankIndexOf(picture);
  ConvertFrame();
  FrameTick();
  PresentFrame();
}

void ClearFrame() {
  std::memset(BackBuffer, 0, sizeof BackBuffer);
  WorkerStatus.shownPicture = kNoPicture;
  ConvertFrame();
  WaitVerticalBlank();
  PresentFrame();
}

void FrameTick() {
  PlatformSleep(kFrameSleepMs);
  WaitVerticalBlank();
  CheckQuit();
  CheckPause();
  RecoverLostDisplay();
}

bool AnswerWhileDisplayLost() {
  if (IsQuitRequested()) return true;
  CheckPause();   // the window stops the music as at any other pause
  return IsQuitRequested();
}

void CheckQuit() {
  if (ControlFlags.quitRequested.load() == kRequestSet) EndWorker();
}

void CheckPause() {
  if (ControlFlags.pauseRequested.load() != kRequestSet) return;
  ControlFlags.pausedTicks.store(PlatformTickCount());
  PostToMainWindow(WM_DEMO_PAUSE);
  while (ControlFlags.pauseRequested.load() == kRequestSet) {
    PlatformSleep(kPausePollMs);
    if (ControlFlags.quitRequested.load() == kRequestSet) EndWorker();
  }
  PostToMainWindow(WM_DEMO_RESUME);
  ControlFlags.pausedTicks.store(PlatformTickCount() - ControlFlags.pausedTicks.load());
}

void EndWorker() {
  WorkerStatus.fading = 0;   // a fade that was under way is abandoned
  ClearFrame();
  PostToMainWindow(WM_DEMO_ENDED);
  throw WorkerEnded{};
}
