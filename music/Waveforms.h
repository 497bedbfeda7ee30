// The tracker's per-tick shapes: the vibrato and tremolo waveforms, the
// auto-vibrato waveforms, and the arpeggio's note pattern over a row.
#pragma once

namespace engine {

// Vibrato and tremolo: position 0..63, result -255..255. `flipper` is the
// position that turns the ramp over.
int Waveform(int wave, int position, int flipper);
// Auto-vibrato: position 0..255, result -64..64.
int AutoVibratoWave(int type, int position);
// Which arpeggio note (0 base, 1 first, 2 second) plays with `ticksLeft`
// ticks left in the row.
int ArpeggioStep(int ticksLeft);

}  // namespace engine
