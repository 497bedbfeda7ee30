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

// Every volume command also lifts a tremor's silence.
void SetVolume(ChannelState& ch, int volume) {
  ch.volume = std::clamp(volume, 0, 64);
  ch.tremorMuted = false;
}

bool IsTonePorta(const Cell& c) { return c.effect == 3 || c.effect == 5 || (c.volume & 0xF0) == 0xF0; }

// EDx with x > 0: the whole cell waits for tick x.
bool IsNoteDelay(const Cell& c) { return c.effect == 0x0E && (c.param >> 4) == 0xD && (c.param & 15) != 0; }

// Arpeggio's note for a tick, from the tracker's table indexed by the ticks
// left in the row. Past 16 ticks the tracker reads on into its vibrato table,
// where every value but the first picks the second note.
int ArpeggioStep(int ticksLeft) {
  if (ticksLeft < 16) return ticksLeft % 3;
  return ticksLeft == 16 ? 0 : 2;
}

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
  jumpPending_ = breakPending_ = loopPending_ = jumpOrderSet_ = false;
  breakRow_ = 0;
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
  jumpPending_ = breakPending_ = loopPending_ = jumpOrderSet_ = false;
  breakRow_ = 0;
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
    if (vibratoGoesOn && !newNote) ch.periodDelta = (Waveform(ch.vibratoWave, ch.vibratoPosition, ch.vibratoPosition) * ch.vibratoDepth) >> 5;
    if (ch.cell.effect == 0x7 && !newNote) {
      ch.volumeDelta = (Waveform(ch.tremoloWave, ch.tremoloPosition, ch.vibratoPosition) * ch.tremoloDepth) >> 6;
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

// As the tracker does it, a pattern loop and a break share one "next row":
// a loop's row that is still set when the pattern runs out is where the next
// pattern starts, and of a loop and a break on one row the rightmost wins.
void Player::AdvanceRow() {
  ++row_;
  if (loopPending_) row_ = breakRow_;
  if (row_ >= module_->RowsOf(pattern_) || jumpPending_) {
    const int row = breakRow_;
    breakRow_ = 0;
    EnterOrder(jumpOrderSet_ ? jumpOrder_ : order_ + 1, row);
  }
  jumpPending_ = jumpOrderSet_ = loopPending_ = false;
  if (visits_.Visit(order_, row_, LoopState())) songEnded_ = true;
}

std::uint64_t Player::LoopState() const {
  std::uint64_t state = RowVisits::kNoLoop;
  for (int c = 0; c < module_->channels; ++c) state = AddLoopCounter(state, c, channels_[static_cast<std::size_t>(c)].loopCount);
  // A row a loop left behind decides where the next pattern starts.
  return AddLoopCounter(state, kMaxChannels, breakRow_);
}

const Instrument* Player::InstrumentOf(const ChannelState& ch) const {
  if (ch.playing < 1 || ch.playing > static_cast<int>(module_->instruments.size())) return nullptr;
  return &module_->instruments[static_cast<std::size_t>(ch.playing - 1)];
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
  period = std::clamp(period, kMinPeriod, 0xFFFF);
  if (module_->linearFrequencies) return 8363.0 * std::pow(2.0, (4608.0 - period) / 768.0);
  return 8363.0 * 1712.0 / period;
}

// An instrument number recalls the volume and panning of the sample that
// plays (or last played): the tracker keeps them aside at each note.
void Player::RecallSampleVolume(ChannelState& ch) {
  SetVolume(ch, ch.sampleVolume);
  ch.panning = ch.samplePanning;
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
    ch.volume = 0;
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
  if (real < 1 || real > 119) return;  // out of the tracker's range: the note is not played
  ch.sampleVolume = sample->volume;
  ch.samplePanning = sample->panning;
  const bool finetuneEffect = effects.effect == 0x0E && (effects.param >> 4) == 5;
  ch.finetune = finetuneEffect ? ((effects.param & 15) - 8) * 16 : sample->finetune;
  ch.period = NotePeriod(real, ch.finetune);
  std::uint32_t start = 0;
  if (effects.effect == 9) {
    if (effects.param) ch.sampleOffset = effects.param;
    start = static_cast<std::uint32_t>(ch.sampleOffset) * 256;
  }
  mixer_.Trigger(c, module_->sampleData.data(), *sample, start);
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
  ch.targetPeriod = NotePeriod(real, ch.finetune);
  ch.portaDirection = ch.targetPeriod == ch.period ? 0 : ch.targetPeriod > ch.period ? 1 : 2;
}

// The first tick of a row, in the tracker's order: the note (or its
// portamento, key-off or lone instrument number), then the row's effects.
void Player::ReadCell(int c, ChannelState& ch) {
  const Cell& cell = ch.cell;
  const int ins = cell.instrument;
  if (ins) ch.instrument = ins;
  if (IsNoteDelay(cell)) return;  // the whole cell waits for its tick
  const bool retrigOnRow = cell.effect == 0x0E && cell.param == 0x90;
  if (!retrigOnRow) {
    if (IsTonePorta(cell)) {
      // A volume-column portamento takes the row: the effect column's speed is not read.
      if ((cell.volume & 0xF0) == 0xF0) {
        if (cell.volume & 15) ch.tonePortaSpeed = (cell.volume & 15) * 16;
      } else if (cell.effect == 3 && cell.param) {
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
    if (cell.effect == 0x14 && cell.param == 0) {  // K00 takes the row: a note beside it is not played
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
  if (v >= 0x10 && v <= 0x50) SetVolume(ch, v - 0x10);
  else if ((v >> 4) == 0xC) ch.panning = (v & 15) * 16;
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
      breakRow_ = std::min(x * 10 + y, 255);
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
      if (ch.cell.volume == 0 && ch.retrigInterval) MultiRetrig(c, ch);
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
  if (ch.glissando && module_->linearFrequencies) {
    ch.periodDelta += ((ch.period + 32) / 64) * 64 - ch.period;
  }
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
  const int e = ch.cell.effect, p = ch.cell.param, x = p >> 4, y = p & 15;
  VolumeColumnTick(ch);
  switch (e) {
    case 0x0:
      if (p) {
        const int step = ArpeggioStep(speed_ - tick_);
        ch.arpeggioSemitones = step == 1 ? x : step == 2 ? y : 0;
      }
      break;
    case 0x1: ch.period = std::max(ch.period - ch.portaUpSpeed * 4, kMinPeriod); break;
    case 0x2: ch.period = (ch.period + ch.portaDownSpeed * 4) & 0xFFFF; break;  // unclamped: it wraps, as in the tracker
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
    case 0x14: if (tick_ == p) KeyOff(ch); break;  // K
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
  const int value = (AutoVibratoWave(ins.vibratoType, ch.autoVibratoPosition) * depth) >> 14;
  ch.autoVibratoPosition = (ch.autoVibratoPosition + ins.vibratoRate) & 255;
  return value;
}

void Player::UpdateVoice(int c, ChannelState& ch) {
  const Instrument* ins = InstrumentOf(ch);
  int envelopeVolume = 64 * kEnvelopeOne, envelopePanning = 32 * kEnvelopeOne, autoVibrato = 0;
  if (!ch.keyOn) ch.fadeout = std::max(ch.fadeout - ch.fadeoutSpeed, 0);
  if (ins) {
    if (ins->volumeEnvelope.enabled) {
      TickEnvelope(ins->volumeEnvelope, ch.volumeEnvelope, ch.keyOn);
      envelopeVolume = ch.volumeEnvelope.level;
    }
    if (ins->panningEnvelope.enabled) {
      TickEnvelope(ins->panningEnvelope, ch.panningEnvelope, ch.keyOn);
      envelopePanning = ch.panningEnvelope.level;
    }
    if (ins->vibratoDepth) autoVibrato = AutoVibrato(ch, *ins);
  }
  if (!ch.sample) return;
  // A tremor that ends while off keeps the channel silent until its volume is set.
  const int volume = ch.tremorMuted ? 0 : std::clamp(ch.volume + ch.volumeDelta, 0, 64);
  const double level = volume / 64.0 * envelopeVolume / (64.0 * kEnvelopeOne) * ch.fadeout / static_cast<double>(kFadeoutFull) *
                       globalVolume_ / 64.0;
  int pan = ch.panning + (envelopePanning - 32 * kEnvelopeOne) * (128 - std::abs(ch.panning - 128)) / (32 * kEnvelopeOne);
  pan = std::clamp(pan, 0, 255);
  pan = 128 + (pan - 128) * panSeparation_ / 100;
  const double left = std::sqrt((256.0 - pan) / 256.0), right = std::sqrt(pan / 256.0);
  double frequency = PeriodFrequency(ch.period + ch.periodDelta - autoVibrato);
  if (ch.arpeggioSemitones) frequency *= std::pow(2.0, ch.arpeggioSemitones / 12.0);
  const double gain = level * channelGain_;
  mixer_.Update(c, frequency, static_cast<float>(gain * left), static_cast<float>(gain * right));
}

}  // namespace engine
