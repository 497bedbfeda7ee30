// The options chosen in the setup dialog and the presentation values derived
// from them: fourteen 32-bit words. The window thread changes the scale and
// stretch words while the worker reads them; each is read and written whole.
#pragma once
#include <atomic>
#include <cstdint>

struct RunSettingsRecord {
  // The four flags (0 or 1).
  std::atomic<std::uint32_t> loopDemo;
  std::atomic<std::uint32_t> windowed;
  std::atomic<std::uint32_t> musicEnabled;
  std::atomic<std::uint32_t> stretchToFit;
  // The ten mode values.
  std::atomic<std::uint32_t> bitsPerPixel;
  std::atomic<std::uint32_t> refreshRate;
  std::atomic<std::uint32_t> screenWidth;
  std::atomic<std::uint32_t> screenHeight;
  std::atomic<std::uint32_t> maxScaleX;
  std::atomic<std::uint32_t> maxScaleY;
  std::atomic<std::uint32_t> scaledWidth;
  std::atomic<std::uint32_t> scaledHeight;
  std::atomic<std::uint32_t> scaleX;
  std::atomic<std::uint32_t> scaleY;
};
static_assert(sizeof(RunSettingsRecord) == 14 * 4);

extern RunSettingsRecord RunSettings;

// Back to the process-start values (all 0), for tests.
void ResetRunSettings();
