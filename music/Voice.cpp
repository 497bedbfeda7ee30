#include "music/Voice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr std::array<int, 32> kVibratoSine = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                              224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                              212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

}  // namespace

// Vibrato and tremolo waveforms: position 0..63, result -255..255, the sign
// taken from the half of the cycle. The ramp's magnitude flips in the second
// half of `flipper`'s cycle: its own for vibrato, the vibrato's for tremolo
// (the tracker's tremolo reads the vibrato position there).
int Waveform(int wave, int position, int flipper) {
  const int p = position & 63;
  int magnitude = 255;
  switch (wave & 3) {
    case 0: magnitude = kVibratoSine[static_cast<std::size_t>(p & 31)]; break;
    case 1: magnitude = (p & 31) * 8; if ((flipper & 63) >= 32) magnitude = 255 - magnitude; break;
    default: break;  // square, and the unused fourth shape plays as square
  }
  return p < 32 ? magnitude : -magnitude;
}

// Auto-vibrato waveforms: position 0..255, result -64..64, added to the period.
int AutoVibratoWave(int type, int position) {
  const int p = position & 255;
  switch (type & 3) {
    case 1: return p > 127 ? 64 : -64;                  // square
    case 2: return (((p >> 1) + 64) & 127) - 64;        // ramp up
    case 3: return ((64 - (p >> 1)) & 127) - 64;        // ramp down
    default: return -static_cast<int>(std::lround(std::sin(p * 6.283185307179586 / 256.0) * 64.0));
  }
}

// Arpeggio's note for a tick, from the tracker's table indexed by the ticks
// left in the row. Past 16 ticks the tracker reads on into its vibrato table,
// where every value but the first picks the second note.
int ArpeggioStep(int ticksLeft) {
  if (ticksLeft < 16) return ticksLeft % 3;
  return ticksLeft == 16 ? 0 : 2;
}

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
