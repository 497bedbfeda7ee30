// The voice's arithmetic as the tracker has it: its note and period tables,
// the period-to-frequency conversion, and the vibrato, tremolo and
// auto-vibrato waveforms.
#pragma once

namespace engine {

inline constexpr int kMinPeriod = 1;
inline constexpr int kMaxPeriod = 31999;

// Vibrato and tremolo: position 0..63, result -255..255. `flipper` is the
// position that turns the ramp over.
int Waveform(int wave, int position, int flipper);
// Auto-vibrato: position 0..255, result -64..64.
int AutoVibratoWave(int type, int position);
// Which arpeggio note (0 base, 1 first, 2 second) plays with `ticksLeft`
// ticks left in the row.
int ArpeggioStep(int ticksLeft);

// Periods of one frequency table, linear or Amiga.
class PeriodTable {
 public:
  explicit PeriodTable(bool linear = true) : linear_(linear) {}
  int Period(int index) const;
  int NotePeriod(int note, int finetune) const;
  int Relocate(int period, int semitones, int finetune) const;
  double Frequency(int period) const;

 private:
  bool linear_;
};

}  // namespace engine
