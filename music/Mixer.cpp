#include "music/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Mixer::Reset(std::uint32_t rate) {
  voices_ = {};
  rate_ = rate ? rate : 44100;
  // About 1.5 ms: short enough to keep attacks sharp, long enough to hide steps.
  rampLength_ = std::max(8, static_cast<int>(rate_ / 667));
}

void Mixer::StartRamp(Voice& v, float left, float right) {
  v.targetLeft = left;
  v.targetRight = right;
  v.rampFrames = rampLength_;
  v.rampLeft = (left - v.gainLeft) / static_cast<float>(rampLength_);
  v.rampRight = (right - v.gainRight) / static_cast<float>(rampLength_);
}

void Mixer::Cut(int channel) {
  Voice& v = voices_[Slot(channel)];
  if (!v.active) return;
  Voice& ghost = voices_[Slot(channel) + 1];
  ghost = v;
  StartRamp(ghost, 0, 0);
  ghost.stopAfterRamp = true;
  v.active = false;
  v.gainLeft = v.gainRight = 0;
}

void Mixer::Trigger(int channel, const std::int16_t* pcm, const Sample& sample, std::uint32_t start) {
  Cut(channel);
  Voice& v = voices_[Slot(channel)];
  const float left = v.targetLeft, right = v.targetRight;
  v = Voice{};
  if (sample.length == 0 || start >= sample.length) return;
  v.data = pcm + sample.dataOffset;
  v.length = sample.length;
  v.loop = sample.loop;
  v.loopStart = sample.loopStart;
  v.loopEnd = sample.loopStart + sample.loopLength;
  v.position = static_cast<std::uint64_t>(start) << 32;
  v.active = true;
  v.targetLeft = left;
  v.targetRight = right;
}

void Mixer::Update(int channel, double frequency, float left, float right) {
  Voice& v = voices_[Slot(channel)];
  if (!v.active) {
    v.targetLeft = left;
    v.targetRight = right;
    return;
  }
  const double step = std::max(0.0, frequency) / rate_ * 4294967296.0;
  v.step = step >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() / 2 : static_cast<std::uint64_t>(step);
  StartRamp(v, left, right);
}

// Moves one frame on; false once a sample without a loop has run out.
bool Mixer::Advance(Voice& v) {
  if (v.backwards) {
    const std::uint64_t lowest = static_cast<std::uint64_t>(v.loopStart) << 32;
    if (v.position < lowest + v.step) {
      const std::uint64_t under = lowest + v.step - v.position;
      v.position = lowest + under;
      v.backwards = false;
    } else {
      v.position -= v.step;
    }
  } else {
    v.position += v.step;
  }
  const std::uint64_t end = static_cast<std::uint64_t>(v.loop == LoopType::kNone ? v.length : v.loopEnd) << 32;
  while (v.position >= end && !v.backwards) {
    if (v.loop == LoopType::kNone) return false;
    const std::uint64_t over = v.position - end;
    const std::uint64_t loopLength = static_cast<std::uint64_t>(v.loopEnd - v.loopStart) << 32;
    if (v.loop == LoopType::kForward) {
      v.position = (static_cast<std::uint64_t>(v.loopStart) << 32) + over % loopLength;
    } else {
      const std::uint64_t back = over % loopLength;
      // Mirror into the loop; the last frame is not played twice.
      v.position = end - (std::uint64_t{1} << 32) - std::min(back, end - (std::uint64_t{1} << 32) -
                                                                        (static_cast<std::uint64_t>(v.loopStart) << 32));
      v.backwards = true;
    }
  }
  return true;
}

std::int32_t Mixer::Fetch(const Voice& v, std::int64_t index) const {
  if (v.loop != LoopType::kNone && index >= static_cast<std::int64_t>(v.loopEnd)) {
    const std::int64_t len = v.loopEnd - v.loopStart;
    if (v.loop == LoopType::kForward) {
      index = v.loopStart + (index - v.loopStart) % len;
    } else {
      index = static_cast<std::int64_t>(v.loopEnd) - 1 - (index - v.loopEnd) % len;
    }
  }
  if (index < 0 || index >= static_cast<std::int64_t>(v.length)) return 0;
  return v.data[index];
}

float Mixer::Read(const Voice& v) const {
  const auto i = static_cast<std::int64_t>(v.position >> 32);
  const float t = static_cast<float>(v.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
  const int direction = v.backwards ? -1 : 1;
  const float s0 = static_cast<float>(Fetch(v, i));
  switch (interpolation_) {
    case Interpolation::kNone: return s0;
    case Interpolation::kLinear: {
      if (v.backwards) return s0;  // going backwards the next frame is the one below; keep it plain
      const float s1 = static_cast<float>(Fetch(v, i + 1));
      return s0 + (s1 - s0) * t;
    }
    case Interpolation::kCubic: {
      if (direction < 0) return s0;
      const float sm = static_cast<float>(Fetch(v, i - 1));
      const float s1 = static_cast<float>(Fetch(v, i + 1));
      const float s2 = static_cast<float>(Fetch(v, i + 2));
      // Catmull-Rom spline through the four neighbours.
      const float a = -0.5f * sm + 1.5f * s0 - 1.5f * s1 + 0.5f * s2;
      const float b = sm - 2.5f * s0 + 2.0f * s1 - 0.5f * s2;
      const float c = -0.5f * sm + 0.5f * s1;
      return ((a * t + b) * t + c) * t + s0;
    }
  }
  return s0;
}

void Mixer::MixVoice(Voice& v, std::int32_t* out, std::uint32_t frames) {
  for (std::uint32_t f = 0; f < frames && v.active; ++f) {
    if (v.rampFrames > 0) {
      v.gainLeft += v.rampLeft;
      v.gainRight += v.rampRight;
      if (--v.rampFrames == 0) {
        v.gainLeft = v.targetLeft;
        v.gainRight = v.targetRight;
        if (v.stopAfterRamp) {
          v.active = false;
          break;
        }
      }
    }
    const float s = Read(v);
    out[2 * f] += static_cast<std::int32_t>(s * v.gainLeft);
    out[2 * f + 1] += static_cast<std::int32_t>(s * v.gainRight);
    if (!Advance(v)) {
      v.active = false;
    }
  }
}

void Mixer::Mix(std::int32_t* out, std::uint32_t frames) {
  for (Voice& v : voices_) {
    if (v.active) MixVoice(v, out, frames);
  }
}

}  // namespace engine
