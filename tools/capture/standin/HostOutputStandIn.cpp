/*
 * Ignores the manual switch and writes silence, two zero samples per requested frame, whenever a
 * buffer is given.
 */
#include <cstring>

#include "music/host/HostOutput.h"

void HostOutputSetManual(bool) {}

void HostOutputAdvance(std::uint32_t frames, std::int16_t* stereo16) {
  if (stereo16 != nullptr) std::memset(stereo16, 0, std::size_t{frames} * 2 * sizeof(std::int16_t));
}
