#include "music/XmPlayer.h"

#include <algorithm>
#include <cmath>

#include "music/Effects.h"
#include "music/PeriodTable.h"

namespace engine {

void Player::Start(const Module* module, std::uint32_t rate) {
  module_ = module;
  periods_ = PeriodTable(module ? module->linearFrequencies : true);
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
  jumpPending_ = loopPending_ = jumpOrderSet_ = false;
  breakRow_ = 0;
  songEnded_ = false;
  tickFramesLeft_ = 0;
  framesRendered_ = 0;
  order_ = row_ = 0;
  pattern_ = module_ ? module_->orders[0] : 0;
  visits_.Clear();
  visits_.Visit(0, 0, RowVisits::kPlainState);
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
  jumpPending_ = loopPending_ = jumpOrderSet_ = false;
  breakRow_ = 0;
  songEnded_ = false;
  visits_.Clear();
  visits_.Visit(order, row, LoopStateFingerprint());
  tickFramesLeft_ = 0;
  return true;
}

void Player::CutAll() {
  for (int c = 0; c < kMaxChannels; ++c) mixer_.Cut(c);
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
  return TickFrames();
}

// A tick lasts rate * 2.5 / tempo frames, cut to a whole frame as the
// tracker's mixer does; other players agree, so row times match theirs.
std::uint32_t Player::TickFrames() const {
  return std::max<std::uint32_t>(rate_ * 5 / (static_cast<std::uint32_t>(tempo_) * 2), 1);
}

void Player::ProcessTick() {
  if (!module_) return;
  // Channel by channel, its effects and then its voice, as the tracker does:
  // a global volume set on a row reaches the channels to its left a tick late.
  const bool rowStart = tick_ == 0 && !delayRepeat_;
  if (rowStart && rowHook_) rowHook_(rowHookContext_, order_, row_);
  for (int c = 0; c < module_->channels; ++c) {
    ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    if (rowStart) {
      StartChannelRow(c, ch);
    } else {
      TickEffects(c, ch);
    }
    UpdateChannelOutput(c, ch);
  }
  settingsChanged_ = false;
  if (rowStart && patternDelay_ > 0) {
    patternDelayLeft_ = patternDelay_;
    patternDelay_ = 0;
  }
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

void Player::StartChannelRow(int c, ChannelState& ch) {
  const Cell* cell = module_->CellAt(pattern_, row_, c);
  const Cell previous = ch.cell;
  ch.cell = cell ? *cell : Cell{};
  ch.arpeggioSemitones = 0;
  ch.arpeggioRelocates = false;
  // A bend lasts into the new row unless an arpeggio, or an effect-column
  // vibrato that does not go on, ended with the last one: as in the tracker,
  // a volume-column vibrato leaves the note bent.
  const auto vibrates = [](const Cell& x) {
    return Has(x, Effect::kVibrato) || Has(x, Effect::kVibratoVolumeSlide);
  };
  const bool arpeggioEnded = Has(previous, Effect::kArpeggio) && previous.param != 0;
  if (arpeggioEnded || (vibrates(previous) && !vibrates(ch.cell))) ch.periodDelta = 0;
  ReadCell(c, ch);
}

// Past the last order the song goes on at the restart position, as the
// tracker plays it: from the break row a loop may have left behind, so the
// second time round can differ from the first. It ends only where it comes
// back to a row in a state it has been in.
void Player::EnterOrder(int order, int row) {
  if (order >= module_->songLength) order = module_->restartPosition;
  order_ = order;
  pattern_ = module_->orders[static_cast<std::size_t>(order)];
  // A row left behind past the end of this pattern is played all the same, as
  // the tracker plays it: one row with nothing in it, then the next order.
  row_ = row;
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
  if (visits_.Visit(order_, row_, LoopStateFingerprint())) songEnded_ = true;
}

// Everything at a row start that decides which rows come next: each
// channel's loop counter and the row its loop goes back to, and the row a
// loop left behind for the next pattern. (A jump, a break or a pattern delay
// is set and spent within one row.)
std::uint64_t Player::LoopStateFingerprint() const {
  std::uint64_t state = RowVisits::kPlainState;
  for (int c = 0; c < module_->channels; ++c) {
    const ChannelState& ch = channels_[static_cast<std::size_t>(c)];
    const int loopRow = ch.loopRow != 0 && LoopRowMayBeRead(c) ? ch.loopRow : 0;
    state = AddChannelLoop(state, c, loopRow, ch.loopCount);
  }
  return AddBreakRow(state, breakRow_);
}

// A loop row that the pattern sets anew (E60) before anything can read it
// does not decide anything: without this, a song whose pattern loop starts
// below row 0 would look new on its second time round and play a third.
// It may be read by the channel's own E6x, or anywhere after a jump, a break
// or another channel's loop moves the song first.
bool Player::LoopRowMayBeRead(int c) const {
  for (int r = row_; r < module_->RowsOf(pattern_); ++r) {
    const Cell* own = module_->CellAt(pattern_, r, c);
    if (own && Has(*own, Extended::kPatternLoop)) return (own->param & 15) != 0;
    for (int other = 0; other < module_->channels; ++other) {
      const Cell* cell = module_->CellAt(pattern_, r, other);
      if (!cell) continue;
      if (Has(*cell, Effect::kPositionJump) || Has(*cell, Effect::kPatternBreak)) return true;
      if (Has(*cell, Extended::kPatternLoop) && (cell->param & 15) != 0) return true;
    }
  }
  return true;  // it outlasts the pattern
}

const Instrument* Player::InstrumentOf(const ChannelState& ch) const {
  if (ch.playing < 1 || ch.playing > static_cast<int>(module_->instruments.size())) return nullptr;
  return &module_->instruments[static_cast<std::size_t>(ch.playing - 1)];
}

}  // namespace engine
