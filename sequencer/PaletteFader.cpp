#include "sequencer/PaletteFader.h"

#include <cstring>

#include "sequencer/ControlFlags.h"
#include "sequencer/FramePacing.h"
#include "sequencer/SequencerPlatform.h"
#include "sequencer/WorkerStatus.h"
#include "video/Video.h"

PaletteFaderRecord PaletteFader;
FadeTimingRecord FadeTiming;

void ResetPaletteFader() {
  std::memset(&PaletteFader, 0, sizeof PaletteFader);
  FadeTiming = {};
}

void PrepareFade(const std::uint8_t* from, const std::uint8_t* to) {
  for (int i = 0; i < kPaletteComponents; ++i) {
    PaletteFader.current[i] = static_cast<std::int16_t>(from[i] << 8);
    // The difference is taken in 8 bits and read as signed, so any byte pair
    // gives a defined step; for 6-bit components it is exactly to - from.
    const auto difference = static_cast<std::int8_t>(static_cast<std::uint8_t>(to[i] - from[i]));
    PaletteFader.step[i] = static_cast<std::int16_t>(difference * 4);
  }
}

void FadeStep() {
  for (int entry = 0; entry < 256; ++entry) {
    for (int channel = 0; channel < 3; ++channel) {
      const auto value = static_cast<std::uint16_t>(PaletteFader.current[entry * 3 + channel]);
      HardwarePalette[entry * 4 + channel] = static_cast<std::uint8_t>((value >> 8) * 4);
    }
  }
  for (int i = 0; i < kPaletteComponents; ++i) {
    // 16-bit wrap-around is the fixed-point arithmetic; done unsigned to stay defined.
    PaletteFader.current[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(PaletteFader.current[i]) +
                                                        static_cast<std::uint16_t>(PaletteFader.step[i]));
  }
}

void UploadAndPresent() {
  UploadPalette(0, 255);
  FrameTick();
  if (!ScreenFollowsPalette()) PresentFrame();
}

void RunTimedFade(const std::uint8_t* from, const std::uint8_t* to, const std::uint8_t* picture, std::uint32_t stepMs) {
  PrepareFade(from, to);
  FadeStep();
  WorkerStatus.fading = 1;
  ++WorkerStatus.fadesStarted;
  ShowPicture(picture);
  FadeTiming.fadeStartTick = PlatformTickCount();
  ControlFlags.pausedTicks.store(0);
  FadeTiming.fadeStepsDone = 0;
  bool firstFrame = true;   // shows step 0, which ShowPicture left unuploaded
  do {
    const std::uint32_t elapsed = PlatformTickCount() - FadeTiming.fadeStartTick - ControlFlags.pausedTicks.load();
    std::uint32_t target = elapsed / stepMs;
    if (target > kFadeSteps) target = kFadeSteps;
    const std::uint32_t pending = target - FadeTiming.fadeStepsDone;
    FadeTiming.fadeStepsDone = target;
    for (std::uint32_t i = 0; i < pending; ++i) FadeStep();
    // A frame time shorter than a step leaves some ticks with nothing new to
    // show: they only keep the pace.
    if (pending > 0 || firstFrame) {
      UploadAndPresent();
    } else {
      FrameTick();
    }
    firstFrame = false;
  } while (FadeTiming.fadeStepsDone != kFadeSteps);
  WorkerStatus.fading = 0;
}
