// What a channel sends to its voice each tick: envelopes, fade-out and
// auto-vibrato applied, then volume, panning and pitch.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/PeriodTable.h"
#include "music/Waveforms.h"
#include "music/XmPlayer.h"

namespace engine {
namespace {

// The tracker's volume, 0..256, in its own integer steps: a quiet note loses
// its low bits here.
int TrackerVolume(int volume, bool envelope, int envelopeVolume, int fadeout, int globalVolume) {
  const int v = envelope ? ((envelopeVolume / kEnvelopeOne) * volume * fadeout) >> 18 : ((volume << 4) * fadeout) >> 16;
  return (v * globalVolume) >> 7;
}

// Its mixer plays one step less than that (0..255), so volume 1 comes out
// at three quarters of a true 1/64.
double MixerLevel(int trackerVolume) { return trackerVolume > 0 ? (trackerVolume - 1) / 255.0 : 0.0; }

// The panning envelope swings around the channel's panning within the room
// left to either side, rounded down; the sum is a byte, so a swing that
// reaches 256 wraps round to hard left, as in the tracker.
int TrackerPanning(int panning, int envelopePanning) {
  const int room = 128 - std::abs(panning - 128);
  const int swing = ((envelopePanning - 32 * kEnvelopeOne) * room * 8) >> 16;
  return (panning + swing) & 0xFF;
}

}  // namespace

// The sweep grows the depth only while the key is down; a key-off during the
// sweep leaves a depth of one sweep step.
int Player::AutoVibrato(ChannelState& ch, const Instrument& ins) {
  int depth = ch.autoVibratoDepth;
  if (ch.autoVibratoSweep > 0) {
    depth = ch.autoVibratoSweep;
    if (ch.keyOn) {
      depth += ch.autoVibratoDepth;
      if ((depth >> 8) > ins.vibratoDepth) {
        depth = ins.vibratoDepth << 8;
        ch.autoVibratoSweep = 0;
      }
      ch.autoVibratoDepth = depth;
    }
  }
  ch.autoVibratoPosition = (ch.autoVibratoPosition + ins.vibratoRate) & 255;
  return (AutoVibratoWave(ins.vibratoType, ch.autoVibratoPosition) * depth) >> 14;
}

void Player::UpdateChannelOutput(int c, ChannelState& ch) {
  const Instrument* ins = InstrumentOf(ch);
  int envelopeVolume = 64 * kEnvelopeOne, envelopePanning = 32 * kEnvelopeOne, autoVibrato = 0;
  if (!ch.keyOn) ch.fadeout = std::max(ch.fadeout - ch.fadeoutSpeed, 0);
  if (ins) {
    if (ins->volumeEnvelope.enabled) {
      TickEnvelope(ins->volumeEnvelope, ch.volumeEnvelope, ch.keyOn);
      envelopeVolume = ch.volumeEnvelope.output;
    }
    if (ins->panningEnvelope.enabled) {
      TickEnvelope(ins->panningEnvelope, ch.panningEnvelope, ch.keyOn);
      envelopePanning = ch.panningEnvelope.output;
    }
    if (ins->vibratoDepth) autoVibrato = AutoVibrato(ch, *ins);
  }
  if (!ch.panningWaits || (ins && ins->panningEnvelope.enabled)) {
    ch.voicePanning = ch.panning;
    ch.panningWaits = false;
  }
  if (!ch.sample) return;
  // A tremor that ends while off keeps the channel silent until its volume is set.
  const int volume = ch.tremorMuted ? 0 : std::clamp(ch.volume + ch.volumeDelta, 0, 64);
  const bool volumeEnvelope = ins && ins->volumeEnvelope.enabled;
  if (ch.volumeTouched || ch.volumeJumps || volumeEnvelope || !ch.keyOn || settingsChanged_) {
    ch.voiceGlobalVolume = globalVolume_;
  }
  ch.volumeTouched = false;
  const double level = MixerLevel(TrackerVolume(volume, volumeEnvelope, envelopeVolume, ch.fadeout, ch.voiceGlobalVolume));
  const int pan = 128 + (TrackerPanning(ch.voicePanning, envelopePanning) - 128) * panSeparation_ / 100;
  const double left = std::sqrt((256.0 - pan) / 256.0), right = std::sqrt(pan / 256.0);
  int period = ch.arpeggioRelocates ? periods_.Relocate(ch.period, ch.arpeggioSemitones, ch.finetune) : ch.period + ch.periodDelta;
  period = UnsignedPeriod(period) + autoVibrato;
  // Past the top of the table the tracker's auto-vibrato gives period 0: silence.
  if (period > kMaxPeriod && autoVibrato) period = 0;
  // The linear mixer plays the tracker's own steps; the others keep the exact pitch.
  const std::int64_t step = mixer_.interpolation() == Interpolation::kLinear
                                ? static_cast<std::int64_t>(periods_.TrackerStep(period, rate_)) << 16
                                : mixer_.StepFor(periods_.Frequency(period));
  const double gain = level * channelGain_;
  // As in the tracker, a volume that slides (envelope, fade-out, slide,
  // tremolo, panning) glides over the whole tick; one that jumps takes 5 ms.
  mixer_.UpdateStep(c, step, static_cast<float>(gain * left), static_cast<float>(gain * right), ch.volumeJumps || settingsChanged_,
                    TickFrames());
  ch.volumeJumps = false;
}

}  // namespace engine
