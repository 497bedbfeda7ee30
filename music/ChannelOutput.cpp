// What a channel sends to its voice each tick: envelopes, fade-out and
// auto-vibrato applied, then volume, panning and pitch.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/PeriodTable.h"
#include "music/Waveforms.h"
#include "music/XmPlayer.h"

namespace engine {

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
  const double level = volume / 64.0 * envelopeVolume / (64.0 * kEnvelopeOne) * ch.fadeout / static_cast<double>(kFadeoutFull) *
                       globalVolume_ / 64.0;
  const int base = ch.voicePanning;
  int pan = base + (envelopePanning - 32 * kEnvelopeOne) * (128 - std::abs(base - 128)) / (32 * kEnvelopeOne);
  pan = std::clamp(pan, 0, 255);
  pan = 128 + (pan - 128) * panSeparation_ / 100;
  const double left = std::sqrt((256.0 - pan) / 256.0), right = std::sqrt(pan / 256.0);
  int period = ch.arpeggioRelocates ? periods_.Relocate(ch.period, ch.arpeggioSemitones, ch.finetune) : ch.period + ch.periodDelta;
  period = UnsignedPeriod(period) + autoVibrato;
  // Past the top of the table the tracker's auto-vibrato gives period 0: silence.
  const double frequency = period > kMaxPeriod && autoVibrato ? 0.0 : periods_.Frequency(period);
  const double gain = level * channelGain_;
  // As in the tracker, a volume that slides (envelope, fade-out, slide,
  // tremolo, panning) glides over the whole tick; one that jumps takes 5 ms.
  mixer_.Update(c, frequency, static_cast<float>(gain * left), static_cast<float>(gain * right), ch.volumeJumps || settingsChanged_,
                TickFrames());
  ch.volumeJumps = false;
}

}  // namespace engine
