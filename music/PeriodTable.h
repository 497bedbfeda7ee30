// The tracker's periods: its note table (linear or Amiga), the
// period-to-frequency conversion, and how a period slides and wraps.
#pragma once
#include <cstdint>

namespace engine {

inline constexpr int kMinPeriod = 1;
inline constexpr int kMaxPeriod = 31999;

// The tracker keeps a channel's period in a signed 16-bit word and its slides
// down stop at kMaxPeriod only when the sum lands between it and 32767: a sum
// past that wraps negative and slips under the limit, so a long slide down runs
// round the whole 16-bit range again and again (each pass a burst and a sweep).
inline int SlidePeriodDown(int period, int amount) {
  const int wrapped = ((period + amount + 32768) & 0xFFFF) - 32768;
  return wrapped > kMaxPeriod ? kMaxPeriod : wrapped;
}

// What the mixer is told: the period word read unsigned, as the tracker's
// frequency lookup reads it (a wrapped negative period is a period above 32767).
inline int UnsignedPeriod(int period) { return period & 0xFFFF; }

// Periods of one frequency table, linear or Amiga.
class PeriodTable {
 public:
  explicit PeriodTable(bool linear = true) : linear_(linear) {}
  int Period(int index) const;
  int NotePeriod(int note, int finetune) const;
  int Relocate(int period, int semitones, int finetune) const;
  double Frequency(int period) const;
  // The tracker's own sample step for a period at an output rate: 16.16
  // fixed point, cut (not rounded) at each of its steps, so low notes play
  // a little flat. Zero for period 0.
  std::uint32_t TrackerStep(int period, std::uint32_t rate) const;

 private:
  bool linear_;
};

}  // namespace engine
