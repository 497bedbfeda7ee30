#include "music/PeriodTable.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The tracker's note table, in sixteenths of a semitone: entry 16 is C-0
// with no finetune, entry 784 is C-4.
int PeriodTable::Period(int index) const {
  if (linear_) return std::clamp(7744 - index * 4, kMinPeriod, kMaxPeriod);
  const double semis = (index - 784) / 16.0;
  return std::clamp(static_cast<int>(std::lround(1712.0 * std::pow(2.0, -semis / 12.0))), kMinPeriod, kMaxPeriod);
}

int PeriodTable::NotePeriod(int note, int finetune) const {
  const int real = std::clamp(note, 1, 119);
  // The tracker keeps finetune to a sixteenth of a semitone (it drops the low three bits).
  return Period((real - 1) * 16 + (finetune >> 3) + 16);
}

// Arpeggio and glissando work on whole notes: the period is first brought
// to the note (in the channel's finetune) whose period it reaches, by the
// tracker's eight-step search, then moved up `semitones`, no higher than B-7
// plus fifteen sixteenths.
int PeriodTable::Relocate(int period, int semitones, int finetune) const {
  const int fine = ((finetune >> 3) + 16) * 2;
  int low = 0, high = 96 * 16 * 2;
  for (int i = 0; i < 8; ++i) {
    const int middle = (((low + high) >> 1) & ~31) + fine;
    const int index = std::clamp((middle - 16) >> 1, 0, 1935);
    (period >= Period(index) ? high : low) = (middle - fine) & ~31;
  }
  int at = std::max(low + fine + semitones * 32, 0);
  if (at >= (96 * 16 + 15) * 2 - 1) at = (96 * 16 + 15) * 2;
  return Period(at >> 1);
}

// The linear table is read as the tracker reads it: an octave from a 16-bit
// distance to the top, shifted by a 5-bit count. Periods below the top of the
// range give 8363 Hz at C-4 and an octave per 768; past it the shift wraps,
// and a slide down runs into silence, a burst far above hearing, then a
// falling sweep again.
double PeriodTable::Frequency(int period) const {
  if (period <= 0) return 0;  // no period yet
  period = std::min(period, 0xFFFF);
  if (!linear_) return 8363.0 * 1712.0 / period;
  const int index = (9216 - period) & 0xFFFF;
  const int shift = (14 - index / 768) & 31;
  return std::ldexp(8363.0 * std::exp2((index % 768) / 768.0), 8 - shift);
}

}  // namespace engine
