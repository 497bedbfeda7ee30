/*
 * Widens each 32-bit device reading into the 64-bit count, holding it on backward or
 * over-half-range steps.
 */
#include "music/DeviceClock.h"

std::uint64_t DeviceClock::Advance(std::uint32_t reading) {
  const auto step = static_cast<std::uint32_t>(reading - static_cast<std::uint32_t>(count_));
  if (step <= UINT32_C(0x80000000)) count_ += step;
  return count_;
}
