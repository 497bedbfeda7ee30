/*
 * Keeps the times of the latest three allowed reclaims, oldest first. A fourth reclaim within 10 s
 * of the oldest sets a refusal that stays for good; otherwise the oldest time is dropped and the
 * new one is added.
 */
#include "video/ModeReclaimLimit.h"

bool ModeReclaimLimit::Allow(std::uint32_t nowMs) {
  if (gaveUp_) return false;
  if (count_ == kMostReclaims) {
    // Unsigned subtraction keeps the age right across a tick-count wrap. With reclaims at 0, 4000
    // and 8000, a call at 9000 gives up, while a call at 12000 leaves 4000, 8000 and 12000.
    if (nowMs - times_[0] < kSpanMs) {
      gaveUp_ = true;
      return false;
    }
    for (std::uint32_t i = 1; i < kMostReclaims; ++i) times_[i - 1] = times_[i];
    --count_;
  }
  times_[count_++] = nowMs;
  return true;
}
