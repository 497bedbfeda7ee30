// A channel's notes: how a row's note, instrument number, portamento and
// key-off start, bend or release what the channel plays.
#include "music/Effects.h"
#include "music/PeriodTable.h"
#include "music/XmPlayer.h"

namespace engine {

// An instrument number recalls the volume and panning of the sample that
// plays (or last played): the tracker keeps them aside at each note.
void Player::RecallSampleVolume(ChannelState& ch) {
  JumpVolume(ch, ch.sampleVolume);
  SetPanning(ch, ch.samplePanning);
}

void Player::RestartEnvelopes(ChannelState& ch) {
  if (ch.vibratoWave < 4) ch.vibratoPosition = 0;
  if (ch.tremoloWave < 4) ch.tremoloPosition = 0;
  ch.retrigCounter = 0;
  ch.tremorCounter = 0;
  ch.tremorOn = false;
  ch.keyOn = true;
  RestartEnvelope(ch.volumeEnvelope);
  RestartEnvelope(ch.panningEnvelope);
  const Instrument* ins = InstrumentOf(ch);
  ch.fadeoutSpeed = ins ? ins->fadeout : 0;
  ch.fadeout = kFadeoutFull;
  ch.autoVibratoPosition = 0;
  if (ins && ins->vibratoDepth) {
    ch.autoVibratoSweep = ins->vibratoSweep ? (ins->vibratoDepth << 8) / ins->vibratoSweep : 0;
    ch.autoVibratoDepth = ins->vibratoSweep ? 0 : ins->vibratoDepth << 8;
  }
}

void Player::KeyOff(ChannelState& ch) {
  ch.keyOn = false;
  const Instrument* ins = InstrumentOf(ch);
  // The tracker rewinds the panning envelope only when it is off, so an
  // enabled one that sits at its sustain point stays there.
  if (ins && !ins->panningEnvelope.enabled) ReleaseEnvelope(ins->panningEnvelope, ch.panningEnvelope);
  if (ins && ins->volumeEnvelope.enabled) {
    ReleaseEnvelope(ins->volumeEnvelope, ch.volumeEnvelope);
  } else {
    JumpVolume(ch, 0);
  }
}

// Starts `note` (0: the last one again) of the channel's instrument. The
// volume stays; only an instrument number beside the note recalls it.
void Player::StartTone(int c, ChannelState& ch, int note, const Cell& effects) {
  if (note == kNoteKeyOff) {
    KeyOff(ch);
    return;
  }
  if (note == 0) note = ch.note;
  if (note < 1 || note > 96) return;
  ch.note = note;
  ch.playing = ch.instrument;
  const Instrument* ins = InstrumentOf(ch);
  const Sample* sample = nullptr;
  if (ins) {
    const std::uint8_t s = ins->sampleForNote[static_cast<std::size_t>(note - 1)];
    if (s < ins->samples.size()) sample = &ins->samples[s];
  }
  ch.sample = sample;
  if (!sample) {  // an empty instrument or sample slot: silence
    mixer_.Cut(c);
    return;
  }
  ch.relativeNote = sample->relativeNote;
  const int real = note + ch.relativeNote;
  // Out of the tracker's range the note is not played; exactly one below it
  // the sample starts at the period the channel had (none: it stands still).
  if (real < 0 || real > 119) return;
  ch.sampleVolume = sample->volume;
  ch.samplePanning = sample->panning;
  const bool finetuneEffect = Has(effects, Extended::kFinetune);
  ch.finetune = finetuneEffect ? ((effects.param & 15) - 8) * 16 : sample->finetune;
  if (real > 0) SetPeriod(ch, periods_.NotePeriod(real, ch.finetune));
  std::uint32_t start = 0;
  if (Has(effects, Effect::kSampleOffset)) {
    if (effects.param) ch.sampleOffset = effects.param;
    start = static_cast<std::uint32_t>(ch.sampleOffset) * 256;
  }
  mixer_.Trigger(c, module_->sampleData.data(), *sample, start);
  ch.volumeJumps = true;
  ch.panningWaits = false;
}

// Tone portamento sets a new goal for the note that sounds; it never starts
// one. The goal is in the sounding sample's tuning.
void Player::PrepareTonePorta(ChannelState& ch, int note) {
  if (note == kNoteKeyOff) {
    KeyOff(ch);
    return;
  }
  if (note < 1 || note > 96) return;
  const int real = note + ch.relativeNote;
  if (real < 1 || real > 119) return;
  ch.targetPeriod = periods_.NotePeriod(real, ch.finetune);
  ch.portaDirection = ch.targetPeriod == ch.period ? 0 : ch.targetPeriod > ch.period ? 1 : 2;
}

// The first tick of a row, in the tracker's order: the note (or its
// portamento, key-off or lone instrument number), then the row's effects.
void Player::ReadCell(int c, ChannelState& ch) {
  const Cell& cell = ch.cell;
  const int ins = cell.instrument;
  if (ins) ch.instrument = ins;
  if (IsNoteDelay(cell)) return;  // the whole cell waits for its tick
  const bool retrigOnRow = Has(cell, Extended::kRetrig) && (cell.param & 15) == 0;
  if (!retrigOnRow) {
    if (IsTonePorta(cell)) {
      // A volume-column portamento takes the row: the effect column's speed is not read.
      if (VolumeColumnOf(cell) == VolumeColumn::kTonePorta) {
        if (cell.volume & 15) ch.tonePortaSpeed = (cell.volume & 15) * 16;
      } else if (Has(cell, Effect::kTonePorta) && cell.param) {
        ch.tonePortaSpeed = cell.param;
      }
      PrepareTonePorta(ch, cell.note);
      if (ins) {
        RecallSampleVolume(ch);
        if (cell.note != kNoteKeyOff) RestartEnvelopes(ch);
      }
      RowEffects(c, ch);
      return;
    }
    if (Has(cell, Effect::kKeyOff) && cell.param == 0) {  // K00 takes the row: a note beside it is not played
      KeyOff(ch);
      if (ins) RecallSampleVolume(ch);
      RowEffects(c, ch);
      return;
    }
    if (cell.note == 0) {
      if (ins) {
        RecallSampleVolume(ch);
        RestartEnvelopes(ch);
      }
      RowEffects(c, ch);
      return;
    }
  }
  StartTone(c, ch, cell.note, cell);
  if (ins) {
    RecallSampleVolume(ch);
    if (cell.note != kNoteKeyOff) RestartEnvelopes(ch);
  }
  RowEffects(c, ch);
}

// The delayed cell on its tick: the note as if it had no effect beside it
// (none, or the last note again), envelopes restarted, and of the volume
// column only a volume or a panning.
void Player::DelayedNote(int c, ChannelState& ch) {
  const Cell& cell = ch.cell;
  StartTone(c, ch, cell.note, Cell{});
  if (cell.instrument) RecallSampleVolume(ch);
  RestartEnvelopes(ch);
  const int v = cell.volume;
  if (VolumeColumnSetsVolume(cell)) {
    JumpVolume(ch, v - 0x10);
  } else if (VolumeColumnOf(cell) == VolumeColumn::kSetPanning) {
    // Only a note or an instrument number on this tick carries it to the voice.
    ch.panningWaits = ch.panningWaits || (cell.note == kNoteKeyOff && !cell.instrument);
    ch.panning = (v & 15) * 16;
  }
}

}  // namespace engine
