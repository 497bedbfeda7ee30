#include "music/XmPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

constexpr std::array<int, 32> kVibratoSine = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                              224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                              212, 197, 180, 161, 141, 120, 97,  74,  49,  24};
constexpr int kMinPeriod = 1;
constexpr int kMaxPeriod = 32000;
constexpr int kFadeoutFull = 32768;

// Vibrato and tremolo waveforms: position 0..63, result -255..255.
int Waveform(int wave, int position) {
  const int p = position & 63;
  switch (wave & 3) {
    case 1: return p < 32 ? 255 - p * 8 : -(255 - (p - 32) * 8) ;  // ramp down
    case 2: return p < 32 ? 255 : -255;                               // square
    default: {
      const int v = kVibratoSine[static_cast<std::size_t>(p & 31)];
      return p < 32 ? v : -v;
    }
  }
}

// Auto-vibrato waveforms: position 0..255, result -64..64.
int AutoVibratoWave(int type, int position) {
  const int p = position & 255;
  switch (type & 3) {
    case 1: return p < 128 ? 64 : -64;                 // square
    case 2: return 64 - (p * 128) / 255;               // ramp down
    case 3: return -64 + (p * 128) / 255;              // ramp up
    default: return static_cast<int>(std::lround(std::sin(p * 6.283185307179586 / 256.0) * 64.0));
  }
}

int EnvelopeValue(const Envelope& e, int tick) {
  const auto& pts = e.points;
  if (e.count <= 1 || tick <= pts[0].tick) return pts[0].value;
  for (int i = 0; i + 1 < e.count; ++i) {
    const EnvelopePoint& a = pts[static_cast<std::size_t>(i)];
    const EnvelopePoint& b = pts[static_cast<std::size_t>(i + 1)];
    if (tick < b.tick) {
      if (b.tick <= a.tick) return b.value;
      return a.value + (b.value - a.value) * (tick - a.tick) / (b.tick - a.tick);
    }
  }
  return pts[static_cast<std::size_t>(e.count - 1)].value;
}

void AdvanceEnvelope(const Envelope& e, int& tick, bool keyOn) {
  if (!e.enabled) return;
  if (e.sustainEnabled && keyOn && tick == e.points[static_cast<std::size_t>(e.sustain)].tick) return;
  if (tick < 0xFFFF) ++tick;
  // Only an exact hit on the loop end jumps back: a position set past it
  // (effect L) runs on to the end, as in the tracker.
  if (e.loopEnabled && tick == e.points[static_cast<std::size_t>(e.loopEnd)].tick) {
    tick = e.points[static_cast<std::size_t>(e.loopStart)].tick;
  }
}

// Every volume command also lifts a tremor's silence.
void SetVolume(ChannelState& ch, int volume) {
  ch.volume = std::clamp(volume, 0, 64);
  ch.tremorMuted = false;
}

bool IsTonePorta(const Cell& c) { return c.effect == 3 || c.effect == 5 || (c.volume & 0xF0) == 0xF0; }

}  // namespace

void Player::Start(const Module* module, std::uint32_t rate) {
  module_ = module;
  rate_ = rate ? rate : 44100;
  mixer_.Reset(rate_);
  const int ch = module ? module->channels : 1;
  // Headroom grows with the channel count so that busy modules stay clear of saturation.
  channelGain_ = static_cast<float>(0.3 * std::min(1.0, std::sqrt(8.0 / std::max(1, ch))));
  Reset();
}

void Player::Reset() {
  channels_ = {};
  speed_ = module_ ? module_->initialSpeed : 6;
  tempo_ = module_ ? module_->initialTempo : 125;
  globalVolume_ = 64;
  tick_ = 0;
  patternDelay_ = patternDelayLeft_ = 0;
  delayRepeat_ = false;
  jumpPending_ = breakPending_ = loopPending_ = false;
  songEnded_ = false;
  tickFramesLeft_ = 0;
  framesRendered_ = 0;
  order_ = row_ = 0;
  pattern_ = module_ ? module_->orders[0] : 0;
  visits_.Clear();
  visits_.Visit(0, 0, RowVisits::kNoLoop);
  const Interpolation keep = mixer_.interpolation();
  mixer_.Reset(rate_);
  mixer_.SetInterpolation(keep);
}

bool Player::SetPosition(int order, int row, bool resetState) {
  if (!module_ || order < 0 || order >= module_->songLength) return false;
  const int pattern = module_->orders[static_cast<std::size_t>(order)];
  if (row < 0 || row >= module_->RowsOf(pattern)) return false;
  if (resetState) Reset();
  order_ = order;
  row_ = row;
  pattern_ = pattern;
  tick_ = 0;
  patternDelayLeft_ = 0;
  delayRepeat_ = false;
  jumpPending_ = breakPending_ = loopPending_ = false;
  songEnded_ = false;
  visits_.Clear();
  visits_.Visit(order, row, LoopState());
  tickFramesLeft_ = 0;
  return true;
}

void Player::Render(std::int32_t* out, std::uint32_t frames) {
  if (!module_) return;
  while (frames > 0) {
    if (tickFramesLeft_ == 0) tickFramesLeft_ = RunTick();
    const std::uint32_t n = std::min(frames, tickFramesLeft_);
    mixer_.Mix(out, n);
    out += 2 * static_cast<std::size_t>(n);
    frames -= n;
    tickFramesLeft_ -= n;
    framesRendered_ += n;
  }
}

std::uint32_t Player::RunTick() {
  ProcessTick();
  // A tick lasts rate * 2.5 / tempo frames, cut to a whole frame as the
  // tracker's mixer does; other players agree, so row times match theirs.
  return std::max<std::uint32_t>(rate_ * 5 / (static_cast<std::uint32_t>(tempo_) * 2), 1);
}

void Player::ProcessTick() {
  if (!module_) return;
  if (tick_ == 0 && !delayRepeat_) {
    StartRow();
  } else {
    for (int c = 0; c < module_->channels; ++c) TickEffects(c, channels_[static_cast<std::size_t>(c)]);
  }
  for (int c = 0; c < module_->channels; ++c) UpdateVoice(c, channels_[static_cast<std::size_t>(c)]);
  if (++tick_ >= speed_) {
    tick_ = 0;
    if (patternDelayLeft_ > 0) {
      --patternDelayLeft_;
      delayRepeat_ = true;
    } else {
      delayRepeat_ = false;
      AdvanceRow();
    }
  }
}

void Player::StartRow() {
  if (rowHook_) rowHook_(rowHookContext_, order_, row_);
  for (int c = 0; c < module_->channels; ++c) {
    ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    const Cell* cell = module_->CellAt(pattern_, row_, c);
    ch.cell = cell ? *cell : Cell{};
    ch.volumeDelta = ch.periodDelta = ch.arpeggioSemitones = 0;
    ReadCell(c, ch);
    // A vibrato that goes on stays bent through the row's first tick, at its
    // current position: the tracker does not move it there.
    const bool vibratoGoesOn = ch.cell.effect == 0x4 || ch.cell.effect == 0x6 || (ch.cell.volume >> 4) == 0xB;
    const bool newNote = ch.cell.note >= 1 && ch.cell.note <= 96 && !IsTonePorta(ch.cell);
    if (vibratoGoesOn && !newNote) ch.periodDelta = (Waveform(ch.vibratoWave, ch.vibratoPosition) * ch.vibratoDepth) >> 5;
    if (ch.cell.effect == 0x7 && !newNote) {
      ch.volumeDelta = (Waveform(ch.tremoloWave, ch.tremoloPosition) * ch.tremoloDepth) >> 6;
    }
  }
  if (patternDelay_ > 0) {
    patternDelayLeft_ = patternDelay_;
    patternDelay_ = 0;
  }
}

void Player::EnterOrder(int order, int row) {
  if (order >= module_->songLength) {
    order = module_->restartPosition;
    songEnded_ = true;
  }
  order_ = order;
  pattern_ = module_->orders[static_cast<std::size_t>(order)];
  row_ = row < module_->RowsOf(pattern_) ? row : 0;
}

void Player::AdvanceRow() {
  if (jumpPending_ || breakPending_) {
    EnterOrder(jumpPending_ ? jumpOrder_ : order_ + 1, breakPending_ ? breakRow_ : 0);
  } else if (loopPending_) {
    row_ = loopTargetRow_;
  } else if (++row_ >= module_->RowsOf(pattern_)) {
    EnterOrder(order_ + 1, 0);
  }
  jumpPending_ = breakPending_ = loopPending_ = false;
  if (visits_.Visit(order_, row_, LoopState())) songEnded_ = true;
}

std::uint64_t Player::LoopState() const {
  std::uint64_t state = RowVisits::kNoLoop;
  for (int c = 0; c < module_->channels; ++c) state = AddLoopCounter(state, c, channels_[static_cast<std::size_t>(c)].loopCount);
  return state;
}

const Instrument* Player::InstrumentOf(const ChannelState& ch) const {
  if (ch.instrument < 1 || ch.instrument > static_cast<int>(module_->instruments.size())) return nullptr;
  return &module_->instruments[static_cast<std::size_t>(ch.instrument - 1)];
}

int Player::NotePeriod(int note, int finetune) const {
  const int real = std::clamp(note, 1, 119);
  // The tracker keeps finetune to a sixteenth of a semitone (it drops the low three bits).
  const int fine = finetune >> 3;
  if (module_->linearFrequencies) {
    return std::clamp(7680 - (real - 1) * 64 - fine * 4, kMinPeriod, kMaxPeriod);
  }
  const double semis = (real - 49) + fine / 16.0;
  return std::clamp(static_cast<int>(std::lround(1712.0 * std::pow(2.0, -semis / 12.0))), kMinPeriod, kMaxPeriod);
}

double Player::PeriodFrequency(int period) const {
  period = std::clamp(period, kMinPeriod, kMaxPeriod);
  if (module_->linearFrequencies) return 8363.0 * std::pow(2.0, (4608.0 - period) / 768.0);
  return 8363.0 * 1712.0 / period;
}

void Player::ResetInstrumentState(ChannelState& ch) {
  if (ch.sample) {
    ch.volume = ch.sample->volume;
    ch.panning = ch.sample->panning;
  }
  ch.keyOn = true;
  ch.fadeout = kFadeoutFull;
  ch.volumeEnvelopeTick = ch.panningEnvelopeTick = 0;
  ch.autoVibratoPosition = 0;
  ch.autoVibratoSweep = 0;
  if (ch.vibratoWave < 4) ch.vibratoPosition = 0;
  if (ch.tremoloWave < 4) ch.tremoloPosition = 0;
  ch.retrigCounter = 0;
  ch.tremorCounter = 0;
  ch.tremorOn = false;
  ch.tremorMuted = false;
}

void Player::KeyOff(ChannelState& ch) {
  ch.keyOn = false;
  const Instrument* ins = InstrumentOf(ch);
  if (!ins || !ins->volumeEnvelope.enabled) ch.volume = 0;
}

void Player::TriggerNote(int c, ChannelState& ch) {
  const Cell& cell = ch.cell;
  if (cell.instrument) ch.instrument = cell.instrument;
  if (cell.note == kNoteKeyOff) {
    KeyOff(ch);
    // With an instrument number the tracker still restores the sample's
    // volume and panning: without a volume envelope the note sounds on.
    if (cell.instrument && ch.sample) {
      SetVolume(ch, ch.sample->volume);
      ch.panning = ch.sample->panning;
    }
    return;
  }
  const Instrument* ins = InstrumentOf(ch);
  if (cell.note >= 1 && cell.note <= 96) {
    if (IsTonePorta(cell) && ch.sample) {
      ch.targetPeriod = NotePeriod(cell.note + ch.relativeNote, ch.finetune);
    } else {
      ch.note = cell.note;
      const Sample* sample = nullptr;
      if (ins && !ins->samples.empty()) {
        const std::uint8_t s = ins->sampleForNote[static_cast<std::size_t>(cell.note - 1)];
        if (s < ins->samples.size()) sample = &ins->samples[s];
      }
      ch.sample = sample;
      if (!sample) {
        mixer_.Cut(c);
        return;
      }
      ch.relativeNote = sample->relativeNote;
      ch.finetune = sample->finetune;
      if (cell.effect == 0x0E && (cell.param >> 4) == 5) ch.finetune = ((cell.param & 15) - 8) * 16;
      const int real = cell.note + ch.relativeNote;
      if (real < 1 || real > 119) {  // out of the tracker's range: the note is not played
        mixer_.Cut(c);
        ch.sample = nullptr;
        return;
      }
      ch.period = ch.targetPeriod = NotePeriod(real, ch.finetune);
      std::uint32_t start = 0;
      if (cell.effect == 9) {
        if (cell.param) ch.sampleOffset = cell.param;
        start = static_cast<std::uint32_t>(ch.sampleOffset) * 256;
      }
      mixer_.Trigger(c, module_->sampleData.data(), *sample, start);
      if (!cell.instrument) {  // a note alone restarts the envelopes, not the volume
        const int volume = ch.volume, panning = ch.panning;
        ResetInstrumentState(ch);
        ch.volume = volume;
        ch.panning = panning;
      }
    }
  }
  if (cell.instrument) {
    if (!ins || ins->samples.empty()) {
      mixer_.Cut(c);
      ch.sample = nullptr;
      return;
    }
    ResetInstrumentState(ch);
  }
}

void Player::ReadCell(int c, ChannelState& ch) {
  const Cell& cell = ch.cell;
  ch.delayedNote = cell.effect == 0x0E && (cell.param >> 4) == 0xD && (cell.param & 15) != 0;
  if (!ch.delayedNote) {
    TriggerNote(c, ch);
    VolumeColumnRow(ch);
  }
  RowEffects(ch);
}

void Player::VolumeColumnRow(ChannelState& ch) {
  const int v = ch.cell.volume, x = v & 15;
  switch (v >> 4) {
    case 1: case 2: case 3: case 4: case 5: SetVolume(ch, v - 0x10); break;
    case 8: SetVolume(ch, ch.volume - x); break;
    case 9: SetVolume(ch, ch.volume + x); break;
    case 0xA: if (x) ch.vibratoSpeed = x; break;
    case 0xB: if (x) ch.vibratoDepth = x; break;
    case 0xC: ch.panning = x * 16; break;
    case 0xF: if (x) ch.tonePortaSpeed = x * 16; break;
    default: break;
  }
}

void Player::VolumeColumnTick(ChannelState& ch) {
  const int v = ch.cell.volume, x = v & 15;
  switch (v >> 4) {
    case 6: SetVolume(ch, ch.volume - x); break;
    case 7: SetVolume(ch, ch.volume + x); break;
    case 0xB: Vibrato(ch); break;
    case 0xD: ch.panning = std::max(ch.panning - x, 0); break;
    case 0xE: ch.panning = std::min(ch.panning + x, 255); break;
    case 0xF: TonePorta(ch); break;
    default: break;
  }
}

void Player::RowEffects(ChannelState& ch) {
  const int e = ch.cell.effect, p = ch.cell.param, x = p >> 4, y = p & 15;
  switch (e) {
    case 0x1: if (p) ch.portaUpSpeed = p; break;
    case 0x2: if (p) ch.portaDownSpeed = p; break;
    case 0x3: if (p) ch.tonePortaSpeed = p; break;
    case 0x4: if (x) ch.vibratoSpeed = x; if (y) ch.vibratoDepth = y; break;
    case 0x5: case 0x6: case 0xA: if (p) ch.volumeSlide = p; break;
    case 0x7: if (x) ch.tremoloSpeed = x; if (y) ch.tremoloDepth = y; break;
    case 0x8: ch.panning = p; break;
    case 0xB: jumpOrder_ = p; jumpPending_ = true; break;
    case 0xC: SetVolume(ch, p); break;
    case 0xD: breakRow_ = std::min(x * 10 + y, 255); breakPending_ = true; break;
    case 0xE: ExtendedRowEffect(ch, x, y); break;
    case 0xF:
      if (p == 0) break;
      if (p < 32) speed_ = p; else tempo_ = p;
      break;
    case 0x10: globalVolume_ = std::min(p, 64); break;  // G
    case 0x11: if (p) ch.globalVolumeSlide = p; break;  // H
    case 0x14:                                          // K
      if (p == 0) KeyOff(ch);
      break;
    case 0x15:                                          // L
      ch.volumeEnvelopeTick = p;
      ch.panningEnvelopeTick = p;
      break;
    case 0x19: if (p) ch.panningSlide = p; break;       // P
    case 0x1B:                                          // R
      if (x) ch.retrigVolume = x;
      if (y) ch.retrigInterval = y;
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
        loopTargetRow_ = ch.loopRow;
        loopPending_ = true;
      } else if (--ch.loopCount > 0) {
        loopTargetRow_ = ch.loopRow;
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
    case 0xE:
      if (patternDelayLeft_ == 0 && patternDelay_ == 0) patternDelay_ = y;
      break;
    default: break;
  }
}

void Player::TonePorta(ChannelState& ch) {
  if (ch.targetPeriod == 0 || ch.period == ch.targetPeriod) return;
  if (ch.period < ch.targetPeriod) {
    ch.period = std::min(ch.period + ch.tonePortaSpeed * 4, ch.targetPeriod);
  } else {
    ch.period = std::max(ch.period - ch.tonePortaSpeed * 4, ch.targetPeriod);
  }
  if (ch.glissando && module_->linearFrequencies) {
    ch.periodDelta += ((ch.period + 32) / 64) * 64 - ch.period;
  }
}

void Player::Vibrato(ChannelState& ch) {
  ch.periodDelta += (Waveform(ch.vibratoWave, ch.vibratoPosition) * ch.vibratoDepth) >> 5;
  ch.vibratoPosition = (ch.vibratoPosition + ch.vibratoSpeed) & 63;
}

void Player::Tremolo(ChannelState& ch) {
  ch.volumeDelta += (Waveform(ch.tremoloWave, ch.tremoloPosition) * ch.tremoloDepth) >> 6;
  ch.tremoloPosition = (ch.tremoloPosition + ch.tremoloSpeed) & 63;
}

void Player::VolumeSlide(ChannelState& ch, int param) {
  const int up = param >> 4, down = param & 15;
  SetVolume(ch, up ? ch.volume + up : ch.volume - down);
}

void Player::MultiRetrig(int c, ChannelState& ch) {
  if (ch.retrigInterval == 0 || ++ch.retrigCounter < ch.retrigInterval) return;
  ch.retrigCounter = 0;
  int v = ch.volume;
  switch (ch.retrigVolume) {
    case 1: v -= 1; break;  case 2: v -= 2; break;  case 3: v -= 4; break;  case 4: v -= 8; break;
    case 5: v -= 16; break; case 6: v = v * 2 / 3; break; case 7: v /= 2; break;
    case 9: v += 1; break;  case 0xA: v += 2; break; case 0xB: v += 4; break; case 0xC: v += 8; break;
    case 0xD: v += 16; break; case 0xE: v = v * 3 / 2; break; case 0xF: v *= 2; break;
    default: break;
  }
  ch.volume = std::clamp(v, 0, 64);
  if (ch.sample) mixer_.Trigger(c, module_->sampleData.data(), *ch.sample, 0);
}

void Player::TickEffects(int c, ChannelState& ch) {
  ch.volumeDelta = ch.periodDelta = ch.arpeggioSemitones = 0;
  const int e = ch.cell.effect, p = ch.cell.param, x = p >> 4, y = p & 15;
  if (ch.delayedNote) {
    if (tick_ == (p & 15)) {
      ch.delayedNote = false;
      TriggerNote(c, ch);
      VolumeColumnRow(ch);
    }
    return;
  }
  VolumeColumnTick(ch);
  switch (e) {
    case 0x0:
      if (p) {
        // The tracker counts its ticks down, so the pattern is base, y, x at
        // tick 0, 1, 2 of a row whose speed is a multiple of three.
        const int phase = (speed_ - tick_) % 3;
        ch.arpeggioSemitones = phase == 1 ? x : phase == 2 ? y : 0;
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
      if (x == 0x9 && y && tick_ % y == 0 && ch.sample) {
        mixer_.Trigger(c, module_->sampleData.data(), *ch.sample, 0);
        ResetInstrumentState(ch);
        ch.volume = std::clamp(ch.volume, 0, 64);
      } else if (x == 0xC && tick_ == y) {
        ch.volume = 0;
      }
      break;
    case 0x11: {  // H
      const int up = ch.globalVolumeSlide >> 4, down = ch.globalVolumeSlide & 15;
      globalVolume_ = up ? std::min(globalVolume_ + up, 64) : std::max(globalVolume_ - down, 0);
      break;
    }
    case 0x14: if (tick_ == p) KeyOff(ch); break;  // K
    case 0x19: {                                    // P
      const int right = ch.panningSlide >> 4, left = ch.panningSlide & 15;
      ch.panning = right ? std::min(ch.panning + right, 255) : std::max(ch.panning - left, 0);
      break;
    }
    case 0x1B: MultiRetrig(c, ch); break;  // R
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

void Player::UpdateVoice(int c, ChannelState& ch) {
  const Instrument* ins = InstrumentOf(ch);
  int envelopeVolume = 64, envelopePanning = 32, autoVibrato = 0;
  if (ins) {
    if (ins->volumeEnvelope.enabled) {
      envelopeVolume = EnvelopeValue(ins->volumeEnvelope, ch.volumeEnvelopeTick);
      AdvanceEnvelope(ins->volumeEnvelope, ch.volumeEnvelopeTick, ch.keyOn);
    }
    if (ins->panningEnvelope.enabled) {
      envelopePanning = EnvelopeValue(ins->panningEnvelope, ch.panningEnvelopeTick);
      AdvanceEnvelope(ins->panningEnvelope, ch.panningEnvelopeTick, ch.keyOn);
    }
    if (!ch.keyOn) ch.fadeout = std::max(ch.fadeout - ins->fadeout, 0);
    if (ins->vibratoDepth) {
      const int full = ins->vibratoDepth << 8;
      if (ins->vibratoSweep == 0) {
        ch.autoVibratoSweep = full;
      } else if (ch.autoVibratoSweep < full) {
        ch.autoVibratoSweep = std::min(ch.autoVibratoSweep + full / ins->vibratoSweep, full);
      }
      autoVibrato = (AutoVibratoWave(ins->vibratoType, ch.autoVibratoPosition) * ch.autoVibratoSweep) >> 14;
      ch.autoVibratoPosition = (ch.autoVibratoPosition + ins->vibratoRate) & 255;
    }
  }
  if (!ch.sample) return;
  // A tremor that ends while off keeps the channel silent until its volume is set.
  const int volume = ch.tremorMuted ? 0 : std::clamp(ch.volume + ch.volumeDelta, 0, 64);
  const double level = volume / 64.0 * envelopeVolume / 64.0 * ch.fadeout / static_cast<double>(kFadeoutFull) *
                       globalVolume_ / 64.0;
  int pan = ch.panning + (envelopePanning - 32) * (128 - std::abs(ch.panning - 128)) / 32;
  pan = std::clamp(pan, 0, 255);
  pan = 128 + (pan - 128) * panSeparation_ / 100;
  const double left = std::sqrt((256.0 - pan) / 256.0), right = std::sqrt(pan / 256.0);
  double frequency = PeriodFrequency(ch.period + ch.periodDelta - autoVibrato);
  if (ch.arpeggioSemitones) frequency *= std::pow(2.0, ch.arpeggioSemitones / 12.0);
  const double gain = level * channelGain_;
  mixer_.Update(c, frequency, static_cast<float>(gain * left), static_cast<float>(gain * right));
}

}  // namespace engine
