// The volume keys' one rule, shared by the window and the web page: steps of
// 5 between silence and full volume.
#pragma once
#include <cstdint>

constexpr std::uint32_t kVolumeStep = 5;
constexpr std::uint32_t kMaxVolume = 100;

constexpr std::uint32_t SteppedVolume(std::uint32_t volume, bool up) {
  if (up) return volume + kVolumeStep > kMaxVolume ? kMaxVolume : volume + kVolumeStep;
  return volume > kVolumeStep ? volume - kVolumeStep : 0;
}
