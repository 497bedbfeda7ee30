// An output device's position counter is 32 bits wide and wraps (after about
// a day in samples, six hours in bytes); the heard position is 64 bits. Each
// reading moves the wide count on by how far the device went since the last
// one. A reading that seems to go back, or to jump more than half the 32-bit
// range ahead, is not a wrap: it is a stale reading (two threads' readings
// reaching the count out of order) or a device clock that stepped back, and
// the count holds rather than adding four billion frames.
#pragma once
#include <cstdint>

class DeviceClock {
 public:
  // The first reading after this counts from `reading`.
  void Restart(std::uint32_t reading) { count_ = reading; }
  // Takes one device reading and returns the widened count.
  std::uint64_t Advance(std::uint32_t reading);
  std::uint64_t Count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
};
