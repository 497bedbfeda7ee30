#include "music/Mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr std::int64_t kOne = std::int64_t{1} << 32;

inline std::int64_t Frames(std::uint32_t n) { return static_cast<std::int64_t>(n) << 32; }

}  // namespace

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
  v.targetLeft = left;
  v.targetRight = right;
  if (sample.length == 0 || start >= sample.length) return;
  v.data = pcm + sample.dataOffset;
  v.length = sample.length;
  v.loop = sample.loop;
  v.loopStart = sample.loopStart;
  v.loopEnd = sample.loopStart + sample.loopLength;
  v.position = Frames(start);
  v.active = true;
}

void Mixer::Update(int channel, double frequency, float left, float right) {
  Voice& v = voices_[Slot(channel)];
  if (!v.active) {
    v.targetLeft = left;
    v.targetRight = right;
    return;
  }
  // Capped at 2^16 frames a step: far above any audible pitch, and no overflow.
  const double step = std::min(std::max(0.0, frequency) / rate_, 65536.0) * 4294967296.0;
  v.step = static_cast<std::int64_t>(step);
  // Most ticks leave a note's level alone; only a change needs a glide.
  if (v.rampFrames > 0 || left != v.gainLeft || right != v.gainRight) StartRamp(v, left, right);
}

bool Mixer::Wrap(Voice& v) {
  if (v.loop == LoopType::kNone) return v.position < Frames(v.length);
  const std::int64_t start = Frames(v.loopStart), end = Frames(v.loopEnd), span = end - start;
  for (;;) {
    if (!v.backwards && v.position >= end) {
      const std::int64_t over = (v.position - end) % span;
      if (v.loop == LoopType::kForward) {
        v.position = start + over;
      } else {
        v.position = end - kOne - over;
        if (v.position < start) v.position = start;
        v.backwards = true;
      }
    } else if (v.backwards && v.position < start) {
      v.position = start + (start - v.position) % span;
      v.backwards = false;
    } else {
      return true;
    }
  }
}

// Catmull-Rom spline weights for 1024 fractional positions, Q14.
struct CubicTable {
  std::array<std::array<std::int32_t, 4>, 1024> weights{};
  CubicTable() {
    for (std::size_t p = 0; p < weights.size(); ++p) {
      const double t = static_cast<double>(p) / weights.size(), t2 = t * t, t3 = t2 * t;
      const double w[4] = {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                           0.5 * t3 - 0.5 * t2};
      for (std::size_t k = 0; k < 4; ++k) weights[p][k] = static_cast<std::int32_t>(std::lround(w[k] * 16384.0));
    }
  }
};

const CubicTable& Cubic() {
  static const CubicTable table;
  return table;
}

constexpr double kGainOne = 16777216.0;   // Q24 while a gain glides
constexpr float kSteadyGainOne = 16384.0f; // Q14 while it holds: products stay in 32 bits

template <Interpolation kind>
inline std::int32_t Interpolate(const std::int16_t* d, std::int64_t pos,
                                const std::array<std::array<std::int32_t, 4>, 1024>& cubic) {
  const std::int64_t i = pos >> 32;
  if constexpr (kind == Interpolation::kNone) {
    return d[i];
  } else if constexpr (kind == Interpolation::kLinear) {
    const auto t = static_cast<std::int32_t>((pos & 0xFFFFFFFF) >> 17);  // Q15
    return d[i] + (((d[i + 1] - d[i]) * t) >> 15);
  } else {
    const auto& w = cubic[static_cast<std::size_t>((pos & 0xFFFFFFFF) >> 22)];
    return (w[0] * d[i - 1] + w[1] * d[i] + w[2] * d[i + 1] + w[3] * d[i + 2]) >> 14;
  }
}

template <Interpolation kind>
void Mixer::MixRun(Voice& v, std::int32_t* out, std::uint32_t frames, bool ramping) {
  const std::int16_t* d = v.data;
  std::int64_t pos = v.position;
  const std::int64_t step = v.backwards ? -v.step : v.step;
  const auto& cubic = Cubic().weights;
  if (!ramping) {
    const auto gl = static_cast<std::int32_t>(v.gainLeft * kSteadyGainOne);
    const auto gr = static_cast<std::int32_t>(v.gainRight * kSteadyGainOne);
    for (std::uint32_t f = 0; f < frames; ++f) {
      const std::int32_t s = Interpolate<kind>(d, pos, cubic);
      out[2 * f] += (s * gl) >> 14;
      out[2 * f + 1] += (s * gr) >> 14;
      pos += step;
    }
    v.position = pos;
    return;
  }
  std::int64_t gl = static_cast<std::int64_t>(v.gainLeft * kGainOne);
  std::int64_t gr = static_cast<std::int64_t>(v.gainRight * kGainOne);
  const auto rl = static_cast<std::int64_t>(v.rampLeft * kGainOne);
  const auto rr = static_cast<std::int64_t>(v.rampRight * kGainOne);
  for (std::uint32_t f = 0; f < frames; ++f) {
    const std::int64_t s = Interpolate<kind>(d, pos, cubic);
    gl += rl;
    gr += rr;
    out[2 * f] += static_cast<std::int32_t>((s * gl) >> 24);
    out[2 * f + 1] += static_cast<std::int32_t>((s * gr) >> 24);
    pos += step;
  }
  v.position = pos;
  v.gainLeft = static_cast<float>(gl / kGainOne);
  v.gainRight = static_cast<float>(gr / kGainOne);
}

void Mixer::MixVoice(Voice& v, std::int32_t* out, std::uint32_t frames) {
  std::uint32_t done = 0;
  while (done < frames && v.active) {
    if (!Wrap(v)) {
      v.active = false;
      break;
    }
    // Frames until the next boundary: no wrap is needed inside a run.
    std::int64_t room;
    if (v.step == 0) {
      room = frames;
    } else if (v.backwards) {
      room = (v.position - Frames(v.loopStart)) / v.step + 1;
    } else {
      const std::int64_t end = Frames(v.loop == LoopType::kNone ? v.length : v.loopEnd);
      room = (end - v.position + v.step - 1) / v.step;
    }
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::int64_t>(room, frames - done));
    const bool ramping = v.rampFrames > 0;
    if (ramping) n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(v.rampFrames));
    n = std::max<std::uint32_t>(n, 1);
    switch (interpolation_) {
      case Interpolation::kNone: MixRun<Interpolation::kNone>(v, out + 2 * done, n, ramping); break;
      case Interpolation::kLinear: MixRun<Interpolation::kLinear>(v, out + 2 * done, n, ramping); break;
      case Interpolation::kCubic: MixRun<Interpolation::kCubic>(v, out + 2 * done, n, ramping); break;
    }
    done += n;
    if (ramping) {
      v.rampFrames -= static_cast<int>(n);
      if (v.rampFrames == 0) {
        v.gainLeft = v.targetLeft;
        v.gainRight = v.targetRight;
        if (v.stopAfterRamp) v.active = false;
      }
    }
  }
}

void Mixer::Mix(std::int32_t* out, std::uint32_t frames) {
  for (Voice& v : voices_) {
    if (v.active) MixVoice(v, out, frames);
  }
}

}  // namespace engine
