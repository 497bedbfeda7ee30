// How often the fullscreen demo takes its display mode back from another
// program. A program that sets its own mode again after every change would
// otherwise trade modes with the demo for ever, each round seconds of black:
// after a few foreign changes in a short time the demo stops taking its mode
// back for the rest of the run (Alt+Tab still brings it back).
#pragma once
#include <array>
#include <cstdint>

class ModeReclaimLimit {
 public:
  static constexpr std::uint32_t kMostReclaims = 3;
  static constexpr std::uint32_t kSpanMs = 10000;

  // Whether a reclaim at `nowMs` (a millisecond tick count that may wrap) is
  // still allowed; an allowed one is counted. Once refused, always refused.
  bool Allow(std::uint32_t nowMs);
  bool GaveUp() const { return gaveUp_; }

 private:
  std::array<std::uint32_t, kMostReclaims> times_{};  // the latest reclaims, oldest first
  std::uint32_t count_ = 0;
  bool gaveUp_ = false;
};
