// The replayer: steps an XM module tick by tick as FastTracker 2 does and
// drives the mixer's voices. One instance plays one module.
#pragma once
#include <array>
#include <cstdint>

#include "music/ChannelState.h"
#include "music/Mixer.h"
#include "music/RowVisits.h"
#include "music/PeriodTable.h"
#include "music/XmModule.h"

namespace engine {

struct PlayPosition {
  int order = 0;
  int row = 0;
};

class Player {
 public:
  // Defined in XmPlayer.cpp, or here when they only read or set a field.
  // `module` must outlive the player's use of it.
  void Start(const Module* module, std::uint32_t rate);
  void Reset();
  // Moves to (order, row). resetState restarts channels, speed, tempo and
  // global volume; otherwise they carry on from where they are.
  bool SetPosition(int order, int row, bool resetState);

  // Renders `frames` stereo frames, added to `out`. Runs ticks as they fall due.
  void Render(std::int32_t* out, std::uint32_t frames);
  // Frames rendered so far; inside the row hook, the first frame of the row.
  std::uint64_t framesRendered() const { return framesRendered_; }
  // 0..100: 100 keeps the module's panning, 0 plays every channel centred.
  void SetPanSeparation(int percent) {
    panSeparation_ = percent;
    settingsChanged_ = true;
  }

  void SetInterpolation(Interpolation i) { mixer_.SetInterpolation(i); }
  // Adds `frames` of the voices as they sound now, without running a tick:
  // after RunTick, or to let notes cut by a stop fade out.
  void Mix(std::int32_t* out, std::uint32_t frames) { mixer_.Mix(out, frames); }
  // Fades every channel's note out.
  void CutAll();
  bool IsSounding(int channel) const { return mixer_.IsActive(channel); }
  const Module* module() const { return module_; }
  PlayPosition position() const { return {order_, row_}; }
  int tick() const { return tick_; }
  int speed() const { return speed_; }
  int tempo() const { return tempo_; }
  int globalVolume() const { return globalVolume_; }
  const ChannelState& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  // True once the song has come back to a row it has already started in the
  // same state of its loops and breaks: from there on it repeats itself.
  bool songEnded() const { return songEnded_; }
  // Runs one tick at once (no mixing) and returns the frames it lasts.
  std::uint32_t RunTick();
  // How long a tick lasts at the current tempo.
  std::uint32_t TickFrames() const;
  // Called at every row start with the row being started.
  using RowHook = void (*)(void* context, int order, int row);
  void SetRowHook(RowHook hook, void* context) { rowHook_ = hook; rowHookContext_ = context; }

 private:
  // XmPlayer.cpp: the song's course, tick by tick and row by row.
  void ProcessTick();
  void StartChannelRow(int c, ChannelState& ch);
  void AdvanceRow();
  void EnterOrder(int order, int row);
  std::uint64_t LoopStateFingerprint() const;
  bool LoopRowMayBeRead(int c) const;
  const Instrument* InstrumentOf(const ChannelState& ch) const;

  // ChannelNotes.cpp: a row's note, instrument number, portamento and key-off.
  void ReadCell(int c, ChannelState& ch);
  void StartTone(int c, ChannelState& ch, int note, const Cell& effects);
  void PrepareTonePorta(ChannelState& ch, int note);
  void RecallSampleVolume(ChannelState& ch);
  void RestartEnvelopes(ChannelState& ch);
  void KeyOff(ChannelState& ch);
  void DelayedNote(int c, ChannelState& ch);

  // ChannelEffects.cpp: the effect and volume columns, first tick and later ticks.
  void RowEffects(int c, ChannelState& ch);
  void ExtendedRowEffect(ChannelState& ch, int x, int y);
  void VolumeColumnRow(ChannelState& ch);
  void TickEffects(int c, ChannelState& ch);
  void TouchVolumesFrom(int c);
  void VolumeColumnTick(ChannelState& ch);
  void SetEnvelopePositions(ChannelState& ch, int tick);
  void TonePorta(ChannelState& ch);
  void Vibrato(ChannelState& ch);
  void Tremolo(ChannelState& ch);
  void VolumeSlide(ChannelState& ch, int param);
  void MultiRetrig(int c, ChannelState& ch);

  // ChannelOutput.cpp: what a channel hands its mixer voice each tick.
  void UpdateChannelOutput(int c, ChannelState& ch);
  int AutoVibrato(ChannelState& ch, const Instrument& ins);

  const Module* module_ = nullptr;
  Mixer mixer_;
  PeriodTable periods_;
  std::array<ChannelState, kMaxChannels> channels_{};
  std::uint32_t rate_ = 44100;
  int order_ = 0, row_ = 0, pattern_ = 0;
  int tick_ = 0, speed_ = 6, tempo_ = 125, globalVolume_ = 64;
  int patternDelay_ = 0, patternDelayLeft_ = 0;
  bool delayRepeat_ = false;
  // What the row's effects ask of the next row, as the tracker keeps it: a
  // jump or break leaves the pattern, a loop goes back in it, and both go to
  // the one break row, which stays set after a loop until the pattern ends.
  bool jumpPending_ = false, loopPending_ = false;
  bool jumpOrderSet_ = false;  // Bxx named the order; otherwise the next one
  int jumpOrder_ = 0, breakRow_ = 0;
  bool songEnded_ = false;
  RowVisits visits_;
  std::uint64_t framesRendered_ = 0;
  int panSeparation_ = 100;
  bool settingsChanged_ = false;  // a listener's setting: every voice follows at once
  float channelGain_ = 0.5f;
  std::uint32_t tickFramesLeft_ = 0;
  RowHook rowHook_ = nullptr;
  void* rowHookContext_ = nullptr;
};

}  // namespace engine
