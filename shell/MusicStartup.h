#pragma once
#include <cstdint>

// How the demo sets up its module once it is loaded (the capture does the
// same): positions reported as plain rows, and a narrowed stereo image.
inline constexpr std::uint32_t kDemoPositionScaler = 1;
inline constexpr std::uint32_t kDemoPanSeparation = 40;   // percent

struct EngineOutputAttempt {
  int device;
  std::uint32_t rate;
  std::uint32_t flags;
};

// Checks the engine, opens its output (the real device with its format
// fallbacks, or the silent device when music is off), loads the module and
// sets it up. Every refusal ends the run through FatalError. Returns the
// engine volume, the first value of currentVolume.
std::uint32_t OpenMusicEngine(std::uint32_t musicEnabled, const void* module);
