// The replayer: steps an XM module tick by tick as FastTracker 2 does and
// drives the mixer's voices. One instance plays one module.
#pragma once
#include <array>
#include <cstdint>

#include "music/Envelope.h"
#include "music/Mixer.h"
#include "music/RowVisits.h"
#include "music/XmModule.h"

namespace engine {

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
  int volumeDelta = 0;   // tremolo, tremor: this tick only
  int periodDelta = 0;   // vibrato: this tick only
  int arpeggioSemitones = 0;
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
};

struct PlayPosition {
  int order = 0;
  int row = 0;
};

class Player {
 public:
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
  void SetPanSeparation(int percent) { panSeparation_ = percent; }

  Mixer& mixer() { return mixer_; }
  const Module* module() const { return module_; }
  PlayPosition position() const { return {order_, row_}; }
  int tick() const { return tick_; }
  int speed() const { return speed_; }
  int tempo() const { return tempo_; }
  int globalVolume() const { return globalVolume_; }
  const ChannelState& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  // True once the song has run off its order list or come back to a row it
  // has already started in the same pattern-loop state: from there on it
  // repeats itself.
  bool songEnded() const { return songEnded_; }
  // Runs one tick at once (no mixing) and returns the frames it lasts.
  std::uint32_t RunTick();
  // Called at every row start with the row being started.
  using RowHook = void (*)(void* context, int order, int row);
  void SetRowHook(RowHook hook, void* context) { rowHook_ = hook; rowHookContext_ = context; }

 private:
  void ProcessTick();
  void StartRow();
  void AdvanceRow();
  void EnterOrder(int order, int row);
  std::uint64_t LoopState() const;
  void ReadCell(int c, ChannelState& ch);
  void StartTone(int c, ChannelState& ch, int note, const Cell& effects);
  void PrepareTonePorta(ChannelState& ch, int note);
  void RecallSampleVolume(ChannelState& ch);
  void RestartEnvelopes(ChannelState& ch);
  void KeyOff(ChannelState& ch);
  void DelayedNote(int c, ChannelState& ch);
  void RowEffects(int c, ChannelState& ch);
  void SetEnvelopePositions(ChannelState& ch, int tick);
  int AutoVibrato(ChannelState& ch, const Instrument& ins);
  void VolumeColumnRow(ChannelState& ch);
  void TickEffects(int c, ChannelState& ch);
  void VolumeColumnTick(ChannelState& ch);
  void ExtendedRowEffect(ChannelState& ch, int x, int y);
  void UpdateVoice(int c, ChannelState& ch);
  int NotePeriod(int note, int finetune) const;
  double PeriodFrequency(int period) const;
  void TonePorta(ChannelState& ch);
  void Vibrato(ChannelState& ch);
  void Tremolo(ChannelState& ch);
  void VolumeSlide(ChannelState& ch, int param);
  void MultiRetrig(int c, ChannelState& ch);
  const Instrument* InstrumentOf(const ChannelState& ch) const;

  const Module* module_ = nullptr;
  Mixer mixer_;
  std::array<ChannelState, kMaxChannels> channels_{};
  std::uint32_t rate_ = 44100;
  int order_ = 0, row_ = 0, pattern_ = 0;
  int tick_ = 0, speed_ = 6, tempo_ = 125, globalVolume_ = 64;
  int patternDelay_ = 0, patternDelayLeft_ = 0;
  bool delayRepeat_ = false;
  bool jumpPending_ = false, breakPending_ = false, loopPending_ = false;
  bool jumpOrderSet_ = false;
  int jumpOrder_ = 0, breakRow_ = 0;
  bool songEnded_ = false;
  RowVisits visits_;
  std::uint64_t framesRendered_ = 0;
  int panSeparation_ = 100;
  float channelGain_ = 0.5f;
  std::uint32_t tickFramesLeft_ = 0;
  RowHook rowHook_ = nullptr;
  void* rowHookContext_ = nullptr;
};

}  // namespace engine
