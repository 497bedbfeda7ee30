#pragma once
#include <cstdint>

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
