// Mixes the voices of the channels into a stereo 32-bit buffer. Each channel
// owns two voice slots: the sounding one and one that fades a cut-off note
// out, so a new note never starts with a click.
#pragma once
#include <array>
#include <cstdint>

#include "music/XmModule.h"

namespace engine {

enum class Interpolation : std::uint8_t { kNone, kLinear, kCubic };

struct MixerVoice {
  const std::int16_t* data = nullptr;
  std::uint32_t length = 0;
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  LoopType loop = LoopType::kNone;
  std::int64_t position = 0;  // 32.32 fixed point, in sample frames
  std::int64_t step = 0;      // 32.32 fixed point, never negative
  bool backwards = false;
  bool active = false;
  float gainLeft = 0, gainRight = 0;
  float targetLeft = 0, targetRight = 0;
  float rampLeft = 0, rampRight = 0;
  int rampFrames = 0;
  bool glide = false;  // the ramp spans a tick: it may move in small steps
  bool stopAfterRamp = false;
};

class Mixer {
 public:
  void Reset(std::uint32_t rate);
  void SetInterpolation(Interpolation i) { interpolation_ = i; }
  Interpolation interpolation() const { return interpolation_; }

  // Starts `sample` on `channel` at frame `start`; the note it replaces fades out.
  void Trigger(int channel, const std::int16_t* pcm, const Sample& sample, std::uint32_t start);
  // Fades the channel's note out (note cut, sample offset past the end).
  void Cut(int channel);
  // Pitch and gains for the coming tick. Gains glide there to avoid clicks:
  // over `glideFrames`, or over the short declicking ramp when they jump.
  void Update(int channel, double frequency, float left, float right, bool jump, std::uint32_t glideFrames);
  // The same with the step given: 32.32 fixed point, in frames per output frame.
  void UpdateStep(int channel, std::int64_t step, float left, float right, bool jump, std::uint32_t glideFrames);
  std::int64_t StepFor(double frequency) const;
  bool IsActive(int channel) const { return voices_[Slot(channel)].active; }

  // Adds `frames` stereo frames into `out` (interleaved left, right).
  void Mix(std::int32_t* out, std::uint32_t frames);

 private:
  static std::size_t Slot(int channel) { return static_cast<std::size_t>(channel) * 2; }
  void MixVoice(MixerVoice& v, std::int32_t* out, std::uint32_t frames);
  void StartRamp(MixerVoice& v, float left, float right, int frames);
  // Brings a voice that ran past a loop boundary back inside; false when a
  // sample without a loop has ended.
  static bool Wrap(MixerVoice& v);
  template <Interpolation kind>
  static void MixRun(MixerVoice& v, std::int32_t* out, std::uint32_t frames, bool ramping);

  std::array<MixerVoice, kMaxChannels * 2> voices_{};
  std::uint32_t rate_ = 44100;
  // The quick ramp of a note's start, a jump in volume and a cut: 5 ms.
  int declickFrames_ = 44100 / 200;
  Interpolation interpolation_ = Interpolation::kCubic;
};

}  // namespace engine
