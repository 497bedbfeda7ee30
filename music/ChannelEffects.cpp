// The channel effects: what the effect column and the volume column do on a
// row's first tick and on the ticks after it.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "music/Effects.h"
#include "music/PeriodTable.h"
#include "music/Waveforms.h"
#include "music/XmPlayer.h"

namespace engine {
namespace {

// What the tracker's tick-0 volume-column handling leaves in its scratch
// value, which Rxy then reads: only a zero lets the retrigger count this tick.
int VolumeColumnScratch(int column) {
  if (column >= 0x10 && column <= 0x50) return column - 0x10;
  switch (static_cast<VolumeColumn>(column >> 4)) {
    case VolumeColumn::kFineSlideDown: case VolumeColumn::kFineSlideUp: return column & 15;
    case VolumeColumn::kVibratoSpeed: return (column & 15) << 2;
    case VolumeColumn::kSetPanning: return ((column & 15) << 4) & 0xFF;
    default: return column;
  }
}

// The tracker scales the waveform's magnitude and then gives it its sign, so
// both halves of a cycle are cut toward zero alike: an arithmetic shift of
// the signed value would bend the falling half one unit further, and over a
// long vibrato the note would drift flat.
int ScaleWave(int wave, int depth, int shift) {
  const int magnitude = (std::abs(wave) * depth) >> shift;
  return wave < 0 ? -magnitude : magnitude;
}

}  // namespace

void Player::VolumeColumnRow(ChannelState& ch) {
  const int v = ch.cell.volume, x = v & 15;
  if (VolumeColumnSetsVolume(ch.cell)) {
    JumpVolume(ch, v - 0x10);
    return;
  }
  switch (VolumeColumnOf(ch.cell)) {
    case VolumeColumn::kFineSlideDown: SetVolume(ch, ch.volume - x); break;
    case VolumeColumn::kFineSlideUp: SetVolume(ch, ch.volume + x); break;
    case VolumeColumn::kVibratoSpeed: if (x) ch.vibratoSpeed = x; break;
    case VolumeColumn::kSetPanning: SetPanning(ch, x * 16); break;
    default: break;
  }
}

void Player::VolumeColumnTick(ChannelState& ch) {
  const int v = ch.cell.volume, x = v & 15;
  switch (VolumeColumnOf(ch.cell)) {
    case VolumeColumn::kSlideDown: SetVolume(ch, ch.volume - x); break;
    case VolumeColumn::kSlideUp: SetVolume(ch, ch.volume + x); break;
    case VolumeColumn::kVibrato:
      if (x) ch.vibratoDepth = x;
      Vibrato(ch);
      break;
    case VolumeColumn::kPanSlideLeft: SetPanning(ch, ch.panning < x || x == 0 ? 0 : ch.panning - x); break;  // D0: hard left
    case VolumeColumn::kPanSlideRight: SetPanning(ch, std::min(ch.panning + x, 255)); break;
    case VolumeColumn::kTonePorta: TonePorta(ch); break;
    default: break;
  }
}

void Player::RowEffects(int c, ChannelState& ch) {
  VolumeColumnRow(ch);
  const int p = ch.cell.param, x = p >> 4, y = p & 15;
  switch (EffectOf(ch.cell)) {
    case Effect::kPortaUp: if (p) ch.portaUpSpeed = p; break;
    case Effect::kPortaDown: if (p) ch.portaDownSpeed = p; break;
    case Effect::kTonePortaVolumeSlide: case Effect::kVibratoVolumeSlide: case Effect::kVolumeSlide: if (p) ch.volumeSlide = p; break;
    case Effect::kSetPanning: SetPanning(ch, p); break;
    case Effect::kPositionJump:
      jumpOrder_ = p;
      jumpOrderSet_ = jumpPending_ = true;
      breakRow_ = 0;
      break;
    case Effect::kSetVolume: JumpVolume(ch, p); break;
    case Effect::kPatternBreak:
      breakRow_ = x * 10 + y <= 63 ? x * 10 + y : 0;
      jumpPending_ = true;
      break;
    case Effect::kExtended: ExtendedRowEffect(ch, x, y); break;
    case Effect::kSetSpeed:
      if (p == 0) break;
      if (p < 32) speed_ = p; else tempo_ = p;
      break;
    case Effect::kSetGlobalVolume:
      globalVolume_ = std::min(p, 64);
      TouchVolumesFrom(c);
      break;
    case Effect::kGlobalVolumeSlide: if (p) ch.globalVolumeSlide = p; break;
    case Effect::kSetEnvelopePosition: SetEnvelopePositions(ch, p); break;
    case Effect::kPanningSlide: if (p) ch.panningSlide = p; break;
    case Effect::kMultiRetrig:
      if (x) ch.retrigVolume = x;
      if (y) ch.retrigInterval = y;
      // Counted from the row's first tick, unless the volume column is used.
      if (VolumeColumnScratch(ch.cell.volume) == 0 && ch.retrigInterval) MultiRetrig(c, ch);
      break;
    case Effect::kTremor: if (p) ch.tremor = p; break;
    case Effect::kExtraFinePorta:
      if (x == kExtraFinePortaUp) {
        if (y) ch.extraFinePortaUp = y;
        SetPeriod(ch, std::max(ch.period - ch.extraFinePortaUp, kMinPeriod));
      } else if (x == kExtraFinePortaDown) {
        if (y) ch.extraFinePortaDown = y;
        SetPeriod(ch, SlidePeriodDown(ch.period, ch.extraFinePortaDown));
      }
      break;
    default: break;
  }
}

void Player::ExtendedRowEffect(ChannelState& ch, int x, int y) {
  switch (static_cast<Extended>(x)) {
    case Extended::kFinePortaUp:
      if (y) ch.finePortaUp = y;
      SetPeriod(ch, std::max(ch.period - ch.finePortaUp * 4, kMinPeriod));
      break;
    case Extended::kFinePortaDown:
      if (y) ch.finePortaDown = y;
      SetPeriod(ch, SlidePeriodDown(ch.period, ch.finePortaDown * 4));
      break;
    case Extended::kGlissando: ch.glissando = y != 0; break;
    case Extended::kVibratoWave: ch.vibratoWave = y; break;
    case Extended::kFinetune: break;  // applied with the note
    case Extended::kPatternLoop:
      if (y == 0) {
        ch.loopRow = row_;
      } else if (ch.loopCount == 0) {
        ch.loopCount = y;
        breakRow_ = ch.loopRow;
        loopPending_ = true;
      } else if (--ch.loopCount > 0) {
        breakRow_ = ch.loopRow;
        loopPending_ = true;
      }
      break;
    case Extended::kTremoloWave: ch.tremoloWave = y; break;
    case Extended::kFineVolumeUp:
      if (y) ch.fineVolumeUp = y;
      SetVolume(ch, ch.volume + ch.fineVolumeUp);
      break;
    case Extended::kFineVolumeDown:
      if (y) ch.fineVolumeDown = y;
      SetVolume(ch, ch.volume - ch.fineVolumeDown);
      break;
    case Extended::kNoteCut:
      if (y == 0) JumpVolume(ch, 0);
      break;
    case Extended::kPatternDelay: patternDelay_ = y; break;  // the rightmost on the row counts, EE0 too
    default: break;
  }
}

// The direction is fixed when the goal is set. Reaching the goal leaves it
// "rising", so after a slide down past the goal the next portamento snaps back.
void Player::TonePorta(ChannelState& ch) {
  if (ch.portaDirection == 0) return;
  if (ch.portaDirection == 2) {
    ch.period -= ch.tonePortaSpeed * 4;
    if (ch.period <= ch.targetPeriod) ch.portaDirection = 1, ch.period = ch.targetPeriod;
  } else {
    ch.period += ch.tonePortaSpeed * 4;
    if (ch.period >= ch.targetPeriod) ch.portaDirection = 1, ch.period = ch.targetPeriod;
  }
  ch.periodDelta = ch.glissando ? periods_.Relocate(ch.period, 0, ch.finetune) - ch.period : 0;
}

// Vibrato and tremolo take their speed and depth on each later tick, not on
// the first: a volume-column vibrato beside a 4xy moves first with what the
// channel had, then the 4xy sets its own and moves again, on every tick.
void Player::Vibrato(ChannelState& ch) {
  ch.periodDelta = ScaleWave(Waveform(ch.vibratoWave, ch.vibratoPosition, ch.vibratoPosition), ch.vibratoDepth, 5);
  ch.vibratoPosition = (ch.vibratoPosition + ch.vibratoSpeed) & 63;
}

void Player::Tremolo(ChannelState& ch) {
  ch.volumeTouched = true;
  ch.volumeDelta = ScaleWave(Waveform(ch.tremoloWave, ch.tremoloPosition, ch.vibratoPosition), ch.tremoloDepth, 6);
  ch.tremoloPosition = (ch.tremoloPosition + ch.tremoloSpeed) & 63;
}

void Player::VolumeSlide(ChannelState& ch, int param) {
  const int up = param >> 4, down = param & 15;
  SetVolume(ch, up ? ch.volume + up : ch.volume - down);
}

namespace {

// Rxy's x: how the volume changes at each retrigger. Most add a step; four
// scale the volume, by shifts and sums as the tracker rounds them.
int RetriggerVolume(int x, int v) {
  static constexpr std::array<int, 16> kStep = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
  switch (x) {
    case 0x6: return (v >> 1) + (v >> 3) + (v >> 4);  // about two thirds
    case 0x7: return v >> 1;
    case 0xE: return v + (v >> 1);
    case 0xF: return 2 * v;
    default: return v + kStep[static_cast<std::size_t>(x)];
  }
}

}  // namespace

// Rxy: every y-th tick counted, the note starts again (its envelopes go on),
// with the volume changed by x and then the volume column's volume or
// panning, if it has one, applied once more.
void Player::MultiRetrig(int c, ChannelState& ch) {
  if (++ch.retrigCounter < ch.retrigInterval) return;
  ch.retrigCounter = 0;
  JumpVolume(ch, RetriggerVolume(ch.retrigVolume, ch.volume));
  if (VolumeColumnSetsVolume(ch.cell)) {
    JumpVolume(ch, ch.cell.volume - 0x10);
  } else if (VolumeColumnOf(ch.cell) == VolumeColumn::kSetPanning) {
    ch.panning = (ch.cell.volume & 15) * 16;
  }
  StartTone(c, ch, 0, Cell{});
}

void Player::TickEffects(int c, ChannelState& ch) {
  ch.arpeggioSemitones = 0;
  ch.arpeggioRelocates = false;
  const int p = ch.cell.param, x = p >> 4, y = p & 15;
  VolumeColumnTick(ch);
  switch (EffectOf(ch.cell)) {
    case Effect::kArpeggio:
      if (p) {
        const int step = ArpeggioStep(speed_ - tick_);
        ch.arpeggioSemitones = step == 1 ? x : step == 2 ? y : 0;
        ch.arpeggioRelocates = step != 0;
        if (step == 0) ch.periodDelta = 0;
      }
      break;
    case Effect::kPortaUp: SetPeriod(ch, std::max(ch.period - ch.portaUpSpeed * 4, kMinPeriod)); break;
    case Effect::kPortaDown: SetPeriod(ch, SlidePeriodDown(ch.period, ch.portaDownSpeed * 4)); break;
    case Effect::kTonePorta: TonePorta(ch); break;
    case Effect::kVibrato:
      if (x) ch.vibratoSpeed = x;
      if (y) ch.vibratoDepth = y;
      Vibrato(ch);
      break;
    case Effect::kTonePortaVolumeSlide: TonePorta(ch); VolumeSlide(ch, ch.volumeSlide); break;
    case Effect::kVibratoVolumeSlide: Vibrato(ch); VolumeSlide(ch, ch.volumeSlide); break;
    case Effect::kTremolo:
      if (x) ch.tremoloSpeed = x;
      if (y) ch.tremoloDepth = y;
      Tremolo(ch);
      break;
    case Effect::kVolumeSlide: VolumeSlide(ch, ch.volumeSlide); break;
    case Effect::kExtended:
      if (ExtendedOf(ch.cell) == Extended::kRetrig && y && tick_ % y == 0) {
        StartTone(c, ch, 0, Cell{});
        RestartEnvelopes(ch);
      } else if (ExtendedOf(ch.cell) == Extended::kNoteCut && tick_ == y) {
        JumpVolume(ch, 0);
      } else if (ExtendedOf(ch.cell) == Extended::kNoteDelay && tick_ == y) {
        DelayedNote(c, ch);
      }
      break;
    case Effect::kGlobalVolumeSlide: {
      const int up = ch.globalVolumeSlide >> 4, down = ch.globalVolumeSlide & 15;
      globalVolume_ = up ? std::min(globalVolume_ + up, 64) : std::max(globalVolume_ - down, 0);
      TouchVolumesFrom(c);
      break;
    }
    case Effect::kKeyOff: if ((tick_ & 31) == (p & 31)) KeyOff(ch); break;
    case Effect::kPanningSlide: {
      const int right = ch.panningSlide >> 4, left = ch.panningSlide & 15;
      SetPanning(ch, right ? std::min(ch.panning + right, 255) : std::max(ch.panning - left, 0));
      break;
    }
    case Effect::kMultiRetrig: if (ch.retrigInterval) MultiRetrig(c, ch); break;
    case Effect::kTremor:  // x + 1 ticks on, y + 1 ticks off, counted on ticks after the first
      if (--ch.tremorCounter < 0) {
        ch.tremorOn = !ch.tremorOn;
        ch.tremorCounter = ch.tremorOn ? ch.tremor >> 4 : ch.tremor & 15;
      }
      ch.tremorMuted = !ch.tremorOn;
      ch.volumeJumps = true;
      break;
    default: break;
  }
}

// A change of global volume asks every channel for its volume afresh, but
// those to the left of `c` have handed theirs to the voice this tick already:
// they keep the old global volume until something else asks again.
void Player::TouchVolumesFrom(int c) {
  for (int i = c; i < module_->channels; ++i) channels_[static_cast<std::size_t>(i)].volumeTouched = true;
}

// Effect L moves the volume envelope; the tracker moves the panning one only
// when the volume envelope has its sustain flag.
void Player::SetEnvelopePositions(ChannelState& ch, int tick) {
  const Instrument* ins = InstrumentOf(ch);
  if (!ins) return;
  if (ins->volumeEnvelope.enabled) SetEnvelopePosition(ins->volumeEnvelope, ch.volumeEnvelope, tick);
  if (ins->volumeEnvelope.sustainEnabled && ins->panningEnvelope.enabled) {
    SetEnvelopePosition(ins->panningEnvelope, ch.panningEnvelope, tick);
  }
}

}  // namespace engine
