// One channel's state in the replayer: the note it plays, its volume and
// panning, and the memories of its effects.
#pragma once
#include <algorithm>

#include "music/Envelope.h"
#include "music/XmModule.h"

namespace engine {

inline constexpr int kFadeoutFull = 32768;

struct ChannelState {
  int note = 0;          // last note played, 1..96
  int instrument = 0;    // 1-based, 0 = none yet: the last number seen
  int playing = 0;       // 1-based: the instrument of the note that sounds
  const Sample* sample = nullptr;
  int sampleVolume = 0, samplePanning = 128;  // what an instrument number recalls
  int portaDirection = 0;  // 0 still, 1 period rising, 2 period falling
  int period = 0;        // current period, vibrato and arpeggio not included
  int targetPeriod = 0;  // tone portamento goal
  int finetune = 0;
  int relativeNote = 0;
  int volume = 0;        // 0..64
  int panning = 128;     // 0..255
  // What tremolo adds to the volume and vibrato or glissando to the period.
  // As in the tracker they stay until something sets the volume or the
  // period again, so a bend can outlast its effect.
  int volumeDelta = 0;
  int periodDelta = 0;
  int arpeggioSemitones = 0;
  bool arpeggioRelocates = false;  // this tick plays an arpeggio note
  bool keyOn = false;
  int fadeout = 32768;
  int fadeoutSpeed = 0;
  EnvelopeState volumeEnvelope, panningEnvelope;
  int autoVibratoPosition = 0;
  int autoVibratoDepth = 0;  // 1/256 units
  int autoVibratoSweep = 0;  // added per tick while the key is down
  // Effect memories, kept per effect as the tracker keeps them.
  int portaUpSpeed = 0, portaDownSpeed = 0, tonePortaSpeed = 0;
  int finePortaUp = 0, finePortaDown = 0, extraFinePortaUp = 0, extraFinePortaDown = 0;
  int vibratoSpeed = 0, vibratoDepth = 0, vibratoPosition = 0, vibratoWave = 0;
  int tremoloSpeed = 0, tremoloDepth = 0, tremoloPosition = 0, tremoloWave = 0;
  int volumeSlide = 0, fineVolumeUp = 0, fineVolumeDown = 0;
  int globalVolumeSlide = 0, panningSlide = 0;
  int sampleOffset = 0;
  int retrigVolume = 0, retrigInterval = 0, retrigCounter = 0;
  int tremor = 0, tremorCounter = 0;
  bool tremorOn = false, tremorMuted = false;
  bool glissando = false;
  int loopRow = 0, loopCount = 0;
  Cell cell;            // this row's cell
  bool volumeJumps = false;  // this tick: a set volume, a note or a cut, not a slide
  // The tracker works out a voice's volume afresh only on a tick that asks
  // for it (a volume command, a note, an envelope, a fade-out, a change of
  // global volume); in between the voice keeps the global volume it had.
  bool volumeTouched = false;
  int voiceGlobalVolume = 64;
  // The tracker hands a new panning to the voice only with a note, an
  // instrument number or a panning command; the one a delayed key-off's
  // volume column sets waits for the next of those.
  int voicePanning = 128;
  bool panningWaits = false;
};

// Every volume command also lifts a tremor's silence.
inline void SetVolume(ChannelState& ch, int volume) {
  ch.volume = std::clamp(volume, 0, 64);
  ch.tremorMuted = false;
  ch.volumeDelta = 0;
  ch.volumeTouched = true;
}

// A slide or a new note puts the period where the channel says, unbent.
inline void SetPeriod(ChannelState& ch, int period) {
  ch.period = period;
  ch.periodDelta = 0;
}

// A panning command: the voice follows it.
inline void SetPanning(ChannelState& ch, int panning) {
  ch.panning = panning;
  ch.panningWaits = false;
}

// A volume that jumps rather than slides: the voice gets there in 5 ms
// instead of gliding over the whole tick.
inline void JumpVolume(ChannelState& ch, int volume) {
  SetVolume(ch, volume);
  ch.volumeJumps = true;
}

}  // namespace engine
