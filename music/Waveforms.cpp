#include "music/Waveforms.h"

#include <array>
#include <cmath>
#include <cstddef>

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

}  // namespace engine
