// The channel effects: what the effect column and the volume column do on a
// row's first tick and on the ticks after it.
#include <algorithm>

#include "music/Effects.h"
#include "music/Voice.h"
#include "music/XmPlayer.h"

namespace engine {
namespace {

// What the tracker's tick-0 volume-column handling leaves in its scratch
// value, which Rxy then reads: only a zero lets the retrigger count this tick.
int VolumeColumnScratch(int column) {
  if (column >= 0x10 && column <= 0x50) return column - 0x10;
  switch (column >> 4) {
    case 0x8: case 0x9: return column & 15;
    case 0xA: return (column & 15) << 2;
    case 0xC: return ((column & 15) << 4) & 0xFF;
    default: return column;
  }
}

}  // namespace

void Player::VolumeColumnRow(ChannelState& ch) {
  const int v = ch.cell.volume, x = v & 15;
  switch (v >> 4) {
    case 1: case 2: case 3: case 4: case 5: SetVolume(ch, v - 0x10); break;
    case 8: SetVolume(ch, ch.volume - x); break;
    case 9: SetVolume(ch, ch.volume + x); break;
    case 0xA: if (x) ch.vibratoSpeed = x; break;
    case 0xB: if (x) ch.vibratoDepth = x; break;
    case 0xC: ch.panning = x * 16; break;
    default: break;
  }
}

void Player::VolumeColumnTick(ChannelState& ch) {
  const int v = ch.cell.volume, x = v & 15;
  switch (v >> 4) {
    case 6: SetVolume(ch, ch.volume - x); break;
    case 7: SetVolume(ch, ch.volume + x); break;
    case 0xB: Vibrato(ch); break;
    case 0xD: ch.panning = ch.panning < x || x == 0 ? 0 : ch.panning - x; break;  // D0 goes hard left
    case 0xE: ch.panning = std::min(ch.panning + x, 255); break;
    case 0xF: TonePorta(ch); break;
    default: break;
  }
}

void Player::RowEffects(int c, ChannelState& ch) {
  VolumeColumnRow(ch);
  const int e = ch.cell.effect, p = ch.cell.param, x = p >> 4, y = p & 15;
  switch (e) {
    case 0x1: if (p) ch.portaUpSpeed = p; break;
    case 0x2: if (p) ch.portaDownSpeed = p; break;
    case 0x4: if (x) ch.vibratoSpeed = x; if (y) ch.vibratoDepth = y; break;
    case 0x5: case 0x6: case 0xA: if (p) ch.volumeSlide = p; break;
    case 0x7: if (x) ch.tremoloSpeed = x; if (y) ch.tremoloDepth = y; break;
    case 0x8: ch.panning = p; break;
    case 0xB:
      jumpOrder_ = p;
      jumpOrderSet_ = jumpPending_ = true;
      breakRow_ = 0;
      break;
    case 0xC: SetVolume(ch, p); break;
    case 0xD:
      breakRow_ = x * 10 + y <= 63 ? x * 10 + y : 0;
      jumpPending_ = true;
      break;
    case 0xE: ExtendedRowEffect(ch, x, y); break;
    case 0xF:
      if (p == 0) break;
      if (p < 32) speed_ = p; else tempo_ = p;
      break;
    case 0x10: globalVolume_ = std::min(p, 64); break;  // G
    case 0x11: if (p) ch.globalVolumeSlide = p; break;  // H
    case 0x15: SetEnvelopePositions(ch, p); break;      // L
    case 0x19: if (p) ch.panningSlide = p; break;       // P
    case 0x1B:                                          // R
      if (x) ch.retrigVolume = x;
      if (y) ch.retrigInterval = y;
      // Counted from the row's first tick, unless the volume column is used.
      if (VolumeColumnScratch(ch.cell.volume) == 0 && ch.retrigInterval) MultiRetrig(c, ch);
      break;
    case 0x1D: if (p) ch.tremor = p; break;             // T
    case 0x21:                                          // X
      if (x == 1) {
        if (y) ch.extraFinePortaUp = y;
        ch.period = std::max(ch.period - ch.extraFinePortaUp, kMinPeriod);
      } else if (x == 2) {
        if (y) ch.extraFinePortaDown = y;
        ch.period = std::min(ch.period + ch.extraFinePortaDown, kMaxPeriod);
      }
      break;
    default: break;
  }
}

void Player::ExtendedRowEffect(ChannelState& ch, int x, int y) {
  switch (x) {
    case 0x1:
      if (y) ch.finePortaUp = y;
      ch.period = std::max(ch.period - ch.finePortaUp * 4, kMinPeriod);
      break;
    case 0x2:
      if (y) ch.finePortaDown = y;
      ch.period = std::min(ch.period + ch.finePortaDown * 4, kMaxPeriod);
      break;
    case 0x3: ch.glissando = y != 0; break;
    case 0x4: ch.vibratoWave = y; break;
    case 0x5: break;  // applied with the note
    case 0x6:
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
    case 0x7: ch.tremoloWave = y; break;
    case 0xA:
      if (y) ch.fineVolumeUp = y;
      SetVolume(ch, ch.volume + ch.fineVolumeUp);
      break;
    case 0xB:
      if (y) ch.fineVolumeDown = y;
      SetVolume(ch, ch.volume - ch.fineVolumeDown);
      break;
    case 0xC:
      if (y == 0) ch.volume = 0;
      break;
    case 0xE: patternDelay_ = y; break;  // the rightmost on the row counts, EE0 too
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
  if (ch.glissando) ch.periodDelta += periods_.Relocate(ch.period, 0, ch.finetune) - ch.period;
}

void Player::Vibrato(ChannelState& ch) {
  ch.periodDelta += (Waveform(ch.vibratoWave, ch.vibratoPosition, ch.vibratoPosition) * ch.vibratoDepth) >> 5;
  ch.vibratoPosition = (ch.vibratoPosition + ch.vibratoSpeed) & 63;
}

void Player::Tremolo(ChannelState& ch) {
  ch.volumeDelta += (Waveform(ch.tremoloWave, ch.tremoloPosition, ch.vibratoPosition) * ch.tremoloDepth) >> 6;
  ch.tremoloPosition = (ch.tremoloPosition + ch.tremoloSpeed) & 63;
}

void Player::VolumeSlide(ChannelState& ch, int param) {
  const int up = param >> 4, down = param & 15;
  SetVolume(ch, up ? ch.volume + up : ch.volume - down);
}

void Player::MultiRetrig(int c, ChannelState& ch) {
  if (++ch.retrigCounter < ch.retrigInterval) return;
  ch.retrigCounter = 0;
  int v = ch.volume;
  switch (ch.retrigVolume) {
    case 1: v -= 1; break;  case 2: v -= 2; break;  case 3: v -= 4; break;  case 4: v -= 8; break;
    case 5: v -= 16; break; case 6: v = (v >> 1) + (v >> 3) + (v >> 4); break; case 7: v >>= 1; break;
    case 9: v += 1; break;  case 0xA: v += 2; break; case 0xB: v += 4; break; case 0xC: v += 8; break;
    case 0xD: v += 16; break; case 0xE: v += v >> 1; break; case 0xF: v += v; break;
    default: break;
  }
  SetVolume(ch, v);
  const int column = ch.cell.volume;
  if (column >= 0x10 && column <= 0x50) SetVolume(ch, column - 0x10);
  else if ((column >> 4) == 0xC) ch.panning = (column & 15) * 16;
  StartTone(c, ch, 0, Cell{});
}

void Player::TickEffects(int c, ChannelState& ch) {
  ch.volumeDelta = ch.periodDelta = ch.arpeggioSemitones = 0;
  ch.arpeggioRelocates = false;
  const int e = ch.cell.effect, p = ch.cell.param, x = p >> 4, y = p & 15;
  VolumeColumnTick(ch);
  switch (e) {
    case 0x0:
      if (p) {
        const int step = ArpeggioStep(speed_ - tick_);
        ch.arpeggioSemitones = step == 1 ? x : step == 2 ? y : 0;
        ch.arpeggioRelocates = step != 0;
      }
      break;
    case 0x1: ch.period = std::max(ch.period - ch.portaUpSpeed * 4, kMinPeriod); break;
    case 0x2: ch.period = std::min(ch.period + ch.portaDownSpeed * 4, kMaxPeriod); break;
    case 0x3: TonePorta(ch); break;
    case 0x4: Vibrato(ch); break;
    case 0x5: TonePorta(ch); VolumeSlide(ch, ch.volumeSlide); break;
    case 0x6: Vibrato(ch); VolumeSlide(ch, ch.volumeSlide); break;
    case 0x7: Tremolo(ch); break;
    case 0xA: VolumeSlide(ch, ch.volumeSlide); break;
    case 0xE:
      if (x == 0x9 && y && tick_ % y == 0) {
        StartTone(c, ch, 0, Cell{});
        RestartEnvelopes(ch);
      } else if (x == 0xC && tick_ == y) {
        ch.volume = 0;
      } else if (x == 0xD && tick_ == y) {
        DelayedNote(c, ch);
      }
      break;
    case 0x11: {  // H
      const int up = ch.globalVolumeSlide >> 4, down = ch.globalVolumeSlide & 15;
      globalVolume_ = up ? std::min(globalVolume_ + up, 64) : std::max(globalVolume_ - down, 0);
      break;
    }
    case 0x14: if ((tick_ & 31) == (p & 15)) KeyOff(ch); break;  // K
    case 0x19: {                                    // P
      const int right = ch.panningSlide >> 4, left = ch.panningSlide & 15;
      ch.panning = right ? std::min(ch.panning + right, 255) : std::max(ch.panning - left, 0);
      break;
    }
    case 0x1B: if (ch.retrigInterval) MultiRetrig(c, ch); break;  // R
    case 0x1D:  // T: x + 1 ticks on, y + 1 ticks off, counted on ticks after the first
      if (--ch.tremorCounter < 0) {
        ch.tremorOn = !ch.tremorOn;
        ch.tremorCounter = ch.tremorOn ? ch.tremor >> 4 : ch.tremor & 15;
      }
      ch.tremorMuted = !ch.tremorOn;
      break;
    default: break;
  }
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
