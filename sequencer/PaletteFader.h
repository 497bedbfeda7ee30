// Palette fades: all 256 entries move in 64 equal steps from one 6-bit
// palette to another while the picture stays. Worker thread only.
#pragma once
#include <cstdint>

inline constexpr int kPaletteComponents = 768;
inline constexpr std::uint32_t kFadeSteps = 63;   // timed steps after the first write

struct PaletteFaderRecord {
  std::int16_t step[kPaletteComponents];      // change per step: 4 * (to - from)
  std::int16_t current[kPaletteComponents];   // 8.8 fixed point, 6-bit value in the high byte
};

struct FadeTimingRecord {
  std::uint32_t fadeStartTick;
  std::uint32_t fadeStepsDone;
};

extern PaletteFaderRecord PaletteFader;
extern FadeTimingRecord FadeTiming;
void ResetPaletteFader();

void PrepareFade(const std::uint8_t* from, const std::uint8_t* to);
// Writes HardwarePalette from the current values, then advances them.
void FadeStep();
// Upload the whole palette, pace, present. May end the worker or pause it.
void UploadAndPresent();
// A complete fade over one picture, paced by the millisecond clock.
void RunTimedFade(const std::uint8_t* from, const std::uint8_t* to, const std::uint8_t* picture, std::uint32_t stepMs);
