#include "music/Mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "music/MixerAvx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// The tracker's positions have sixteen fractional bits: its backward run
// mirrors them, which moves them by one of those steps.
constexpr std::int64_t kMirrorNudge = std::int64_t{1} << 16;

inline std::int64_t Frames(std::uint32_t n) { return static_cast<std::int64_t>(n) << 32; }

}  // namespace

void Mixer::Reset(std::uint32_t rate) {
  voices_ = {};
  rate_ = rate ? rate : 44100;
  // A note starts, and a volume that jumps or a note that is cut gets there,
  // in 5 ms: the tracker's quick ramp, as the FT2 recording in PatternDelays
  // shows (its key-offs are silent a quarter of a tick in).
  declickFrames_ = std::max(8, static_cast<int>(rate_ / 200));
}

void Mixer::StartRamp(MixerVoice& v, float left, float right, int frames) {
  v.targetLeft = left;
  v.targetRight = right;
  v.rampFrames = frames;
  v.glide = frames > declickFrames_;
  v.rampLeft = (left - v.gainLeft) / static_cast<float>(frames);
  v.rampRight = (right - v.gainRight) / static_cast<float>(frames);
}

void Mixer::Cut(int channel) {
  MixerVoice& v = voices_[Slot(channel)];
  if (!v.active) return;
  MixerVoice& ghost = voices_[Slot(channel) + 1];
  ghost = v;
  StartRamp(ghost, 0, 0, declickFrames_);
  ghost.stopAfterRamp = true;
  v.active = false;
  v.gainLeft = v.gainRight = 0;
}

void Mixer::Trigger(int channel, const std::int16_t* pcm, const Sample& sample, std::uint32_t start) {
  Cut(channel);
  MixerVoice& v = voices_[Slot(channel)];
  const float left = v.targetLeft, right = v.targetRight;
  v = MixerVoice{};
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

std::int64_t Mixer::StepFor(double frequency) const {
  // Capped at 2^16 frames a step: far above any audible pitch, and no overflow.
  return static_cast<std::int64_t>(std::min(std::max(0.0, frequency) / rate_, 65536.0) * 4294967296.0);
}

void Mixer::Update(int channel, double frequency, float left, float right, bool jump, std::uint32_t glideFrames) {
  UpdateStep(channel, StepFor(frequency), left, right, jump, glideFrames);
}

void Mixer::UpdateStep(int channel, std::int64_t step, float left, float right, bool jump, std::uint32_t glideFrames) {
  MixerVoice& v = voices_[Slot(channel)];
  if (!v.active) {
    v.targetLeft = left;
    v.targetRight = right;
    return;
  }
  v.step = std::clamp<std::int64_t>(step, 0, std::int64_t{65536} << 32);
  // Most ticks leave a note's level alone; only a change needs a glide.
  if (v.rampFrames > 0 || left != v.gainLeft || right != v.gainRight) {
    StartRamp(v, left, right, jump ? declickFrames_ : static_cast<int>(std::max<std::uint32_t>(glideFrames, 1)));
  }
}

bool Mixer::Wrap(MixerVoice& v) {
  if (v.loop == LoopType::kNone) return v.position < Frames(v.length);
  const std::int64_t start = Frames(v.loopStart), end = Frames(v.loopEnd), span = end - start;
  if (v.loop == LoopType::kForward) {
    if (v.position >= end) v.position = start + (v.position - end) % span;
    return true;
  }
  // A ping-pong position turns at the loop's ends themselves, as the
  // tracker turns it: going back it mirrors the position about the loop end,
  // less one 65536th of a frame, and runs down to the loop start. Unfold the
  // position onto the cycle of twice the loop, wrap it, and fold it back.
  if (!v.backwards && v.position < end) return true;
  if (v.backwards && v.position > start - kMirrorNudge) return true;
  const std::int64_t cycle = 2 * span;
  std::int64_t unfolded = v.backwards ? cycle - kMirrorNudge - (v.position - start) : v.position - start;
  unfolded %= cycle;
  v.backwards = unfolded >= span;
  v.position = v.backwards ? start + cycle - kMirrorNudge - unfolded : start + unfolded;
  return true;
}

// Catmull-Rom spline weights for 1024 fractional positions, Q14.
using CubicWeights = std::array<std::array<std::int32_t, 4>, 1024>;

struct CubicTable {
  CubicWeights weights{};
  alignas(8) CubicLanes packed{};
  CubicTable() {
    for (std::size_t p = 0; p < weights.size(); ++p) {
      const double t = static_cast<double>(p) / weights.size(), t2 = t * t, t3 = t2 * t;
      const double w[4] = {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                           0.5 * t3 - 0.5 * t2};
      for (std::size_t k = 0; k < 4; ++k) {
        weights[p][k] = static_cast<std::int32_t>(std::lround(w[k] * 16384.0));
        packed[p][k] = static_cast<std::int16_t>(weights[p][k]);
      }
    }
  }
};

// Built once at start-up rather than behind a guard checked on every run.
const CubicTable kCubic;

const CubicLanes& CubicWeightLanes() { return kCubic.packed; }

constexpr double kGainOne = 16777216.0;   // Q24 while a gain glides

template <Interpolation kind>
inline std::int32_t Interpolate(const std::int16_t* d, std::int64_t pos, const CubicWeights& cubic) {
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

// Held gains: the bulk of all mixing. Pointer stepping keeps the loop free of
// index arithmetic; the caller has made sure no boundary falls inside the run.
template <Interpolation kind>
std::int64_t MixSteady(const std::int16_t* d, std::int64_t pos, std::int64_t step, std::int32_t gl, std::int32_t gr,
                       std::int32_t* out, std::uint32_t frames, const CubicWeights& cubic) {
  for (std::int32_t* const end = out + 2 * static_cast<std::size_t>(frames); out != end; out += 2) {
    const std::int32_t s = Interpolate<kind>(d, pos, cubic);
    out[0] += (s * gl) >> 14;
    out[1] += (s * gr) >> 14;
    pos += step;
  }
  return pos;
}

#if defined(__SSE2__)
// Four frames at a time with SSE2, in the scalar loops' integer arithmetic, so
// the output is the same to the bit.

// d[i] in the low half, d[i + 1] in the high half of the lowest lane.
inline __m128i NeighbourPair(const std::int16_t* d, std::int64_t pos) {
  std::int32_t pair;
  std::memcpy(&pair, d + (pos >> 32), sizeof pair);
  return _mm_cvtsi32_si128(pair);
}

// d[i - 1] .. d[i + 2] times the spline weights for the position, summed in
// pairs: lanes 0 and 1 hold the two partial sums.
inline __m128i CubicPairSums(const std::int16_t* d, std::int64_t pos) {
  const __m128i quad = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + (pos >> 32) - 1));
  const auto& w = kCubic.packed[static_cast<std::uint32_t>(pos) >> 22];
  return _mm_madd_epi16(quad, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w.data())));
}

// Interpolated samples, four frames per call, from a moving position.
template <Interpolation kind>
class FourReader;

// d0 + ((d1 - d0) * t >> 15) equals (d0 * (32767 - t) + d1 * t + d0) >> 15:
// one multiply-add over a pair of neighbouring samples. The result lies
// between d0 and d1, so it always fits 16 bits.
template <>
class FourReader<Interpolation::kLinear> {
 public:
  static constexpr bool kFits16 = true;
  FourReader(const std::int16_t* d, std::int64_t pos, std::int64_t step) : d_(d), pos_(pos), step_(step) {
    // The fractions wrap modulo 2^32 exactly as the low half of the position does.
    const auto s32 = static_cast<std::uint32_t>(step), p32 = static_cast<std::uint32_t>(pos);
    fractions_ = _mm_set_epi32(static_cast<int>(p32 + 3 * s32), static_cast<int>(p32 + 2 * s32),
                               static_cast<int>(p32 + s32), static_cast<int>(p32));
    fractionStep_ = _mm_set1_epi32(static_cast<int>(4 * s32));
  }
  __m128i Next() {
    // Straight into registers: a round trip through memory would stall on store forwarding.
    const __m128i p0 = NeighbourPair(d_, pos_);
    const __m128i p1 = NeighbourPair(d_, pos_ += step_);
    const __m128i p2 = NeighbourPair(d_, pos_ += step_);
    const __m128i p3 = NeighbourPair(d_, pos_ += step_);
    pos_ += step_;
    const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3));
    const __m128i t = _mm_srli_epi32(fractions_, 17);
    const __m128i weights = _mm_add_epi32(_mm_slli_epi32(t, 16), _mm_sub_epi32(_mm_set1_epi32(32767), t));
    const __m128i first = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    fractions_ = _mm_add_epi32(fractions_, fractionStep_);
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), first), 15);
  }
  std::int64_t position() const { return pos_; }

 private:
  const std::int16_t* d_;
  std::int64_t pos_, step_;
  __m128i fractions_, fractionStep_;
};

// The pair sums are the scalar loop's integer sums in another order. A spline
// can overshoot, so the result may need more than 16 bits.
template <>
class FourReader<Interpolation::kCubic> {
 public:
  static constexpr bool kFits16 = false;
  FourReader(const std::int16_t* d, std::int64_t pos, std::int64_t step) : d_(d), pos_(pos), step_(step) {}
  __m128i Next() {
    const __m128i m0 = CubicPairSums(d_, pos_);
    const __m128i m1 = CubicPairSums(d_, pos_ += step_);
    const __m128i m2 = CubicPairSums(d_, pos_ += step_);
    const __m128i m3 = CubicPairSums(d_, pos_ += step_);
    pos_ += step_;
    const __m128 m01 = _mm_castsi128_ps(_mm_unpacklo_epi64(m0, m1));
    const __m128 m23 = _mm_castsi128_ps(_mm_unpacklo_epi64(m2, m3));
    const __m128i first = _mm_castps_si128(_mm_shuffle_ps(m01, m23, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i second = _mm_castps_si128(_mm_shuffle_ps(m01, m23, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_srai_epi32(_mm_add_epi32(first, second), 14);
  }
  std::int64_t position() const { return pos_; }

 private:
  const std::int16_t* d_;
  std::int64_t pos_, step_;
};

// Whether every lane of `s` fits 16 bits.
inline bool Fits16(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_srai_epi32(_mm_slli_epi32(s, 16), 16))) == 0xFFFF;
}

// Adds s * gain >> 14 for four frames. When the samples and the gains fit 16
// bits, a multiply-add with a zero upper half gives each product exactly.
template <bool kFits16>
inline void AddHeld(__m128i s, std::int32_t gl, std::int32_t gr, __m128i gains, std::int32_t* out) {
  if constexpr (!kFits16) {
    if (!Fits16(s)) {
      alignas(16) std::int32_t v[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(v), s);
      for (int k = 0; k < 4; ++k) {
        out[2 * k] += (v[k] * gl) >> 14;
        out[2 * k + 1] += (v[k] * gr) >> 14;
      }
      return;
    }
  }
  const __m128i low = _mm_srai_epi32(_mm_madd_epi16(_mm_shuffle_epi32(s, 0x50), gains), 14);
  const __m128i high = _mm_srai_epi32(_mm_madd_epi16(_mm_shuffle_epi32(s, 0xFA), gains), 14);
  auto* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), low));
  _mm_storeu_si128(o + 1, _mm_add_epi32(_mm_loadu_si128(o + 1), high));
}

// Held gains over `fours` groups of four frames; returns the new position.
// The gains must lie within 0..32767.
template <Interpolation kind>
std::int64_t MixHeldFours(const std::int16_t* d, std::int64_t pos, std::int64_t step, std::int32_t gl, std::int32_t gr,
                          std::int32_t* out, std::uint32_t fours) {
  FourReader<kind> reader(d, pos, step);
  const __m128i gains = _mm_set_epi32(gr, gl, gr, gl);
  for (; fours > 0; --fours, out += 8) AddHeld<FourReader<kind>::kFits16>(reader.Next(), gl, gr, gains, out);
  return reader.position();
}

// Mixes the glide's held stretches while a whole one fits and its level is
// in range; moves `out`, `frames`, the position and the voice's gains on.
template <Interpolation kind>
std::int64_t MixGlideHolds(MixerVoice& v, std::int64_t pos, std::int64_t step, std::int32_t*& out,
                           std::uint32_t& frames) {
  FourReader<kind> reader(v.data, pos, step);
  // Locals, so that the stores to the mix do not send them through memory.
  float gainLeft = v.gainLeft, gainRight = v.gainRight;
  for (std::int32_t hl, hr; frames >= kGlideHold; frames -= kGlideHold) {
    if (!GlideHoldLevel(gainLeft, v.rampLeft, hl) || !GlideHoldLevel(gainRight, v.rampRight, hr)) break;
    const __m128i gains = _mm_set_epi32(hr, hl, hr, hl);
    for (std::uint32_t k = 0; k < kGlideHold / 4; ++k, out += 8) {
      AddHeld<FourReader<kind>::kFits16>(reader.Next(), hl, hr, gains, out);
    }
    gainLeft += v.rampLeft * kGlideHold;
    gainRight += v.rampRight * kGlideHold;
  }
  v.gainLeft = gainLeft;
  v.gainRight = gainRight;
  return reader.position();
}

// Q24 ramp gains within this range split into a signed 16-bit high part
// and a 15-bit low part, each a single multiply-add with a 16-bit sample.
constexpr std::int64_t kSplitGainLimit = std::int64_t{1} << 30;

// s * g >> 24, exactly, for samples that fit 16 bits and gains within
// the split range. With g = h * 2^15 + l (0 <= l < 2^15) it equals
// (s * h + (s * l >> 15)) >> 9: the low bits that the inner shift drops
// cannot carry into the bits the outer one keeps. `low` holds s in the low
// half of each lane, `high` in the high half.
inline __m128i ScaleBySplitGain(__m128i low, __m128i high, __m128i g) {
  const __m128i fine = _mm_madd_epi16(low, _mm_and_si128(g, _mm_set1_epi32(0x7FFF)));
  const __m128i coarse = _mm_madd_epi16(high, _mm_slli_epi32(g, 1));
  return _mm_srai_epi32(_mm_add_epi32(coarse, _mm_srai_epi32(fine, 15)), 9);
}

// Adds s * g >> 24 for four frames of samples that fit 16 bits, with the
// frames' gains in `first` (frames 0 and 1) and `second` (2 and 3).
inline void AddRamped(__m128i s, __m128i first, __m128i second, std::int32_t* out) {
  const __m128i low = _mm_and_si128(s, _mm_set1_epi32(0xFFFF)), high = _mm_slli_epi32(s, 16);
  const __m128i a = ScaleBySplitGain(_mm_shuffle_epi32(low, 0x50), _mm_shuffle_epi32(high, 0x50), first);
  const __m128i b = ScaleBySplitGain(_mm_shuffle_epi32(low, 0xFA), _mm_shuffle_epi32(high, 0xFA), second);
  auto* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), a));
  _mm_storeu_si128(o + 1, _mm_add_epi32(_mm_loadu_si128(o + 1), b));
}

// The same for any samples, in the scalar loop's 64-bit products: frame k
// (from 0) takes gl + (k + 1) * rl and gr + (k + 1) * rr.
inline void AddRampedScalar(__m128i s, std::int64_t gl, std::int64_t gr, std::int64_t rl, std::int64_t rr,
                            std::int32_t* out) {
  alignas(16) std::int32_t v[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(v), s);
  for (int k = 0; k < 4; ++k) {
    out[2 * k] += static_cast<std::int32_t>((v[k] * (gl + (k + 1) * rl)) >> 24);
    out[2 * k + 1] += static_cast<std::int32_t>((v[k] * (gr + (k + 1) * rr)) >> 24);
  }
}

// A ramp in Q24 gains over `fours` groups of four frames, to the bit what
// the scalar loop adds: frame k (from 1) takes gl + k * rl and gr + k * rr.
// The caller makes sure every gain on the way lies within the split range.
// Returns the new position.
template <Interpolation kind>
std::int64_t MixRampFours(const std::int16_t* d, std::int64_t pos, std::int64_t step, std::int64_t gl, std::int64_t gr,
                          std::int64_t rl, std::int64_t rr, std::int32_t* out, std::uint32_t fours) {
  FourReader<kind> reader(d, pos, step);
  // Lanes wrap modulo 2^32 like the low halves of the 64-bit sums, and the
  // gains themselves fit: the lanes hold them exactly.
  const auto lane = [](std::int64_t x) { return static_cast<int>(static_cast<std::uint32_t>(x)); };
  __m128i first = _mm_set_epi32(lane(gr + 2 * rr), lane(gl + 2 * rl), lane(gr + rr), lane(gl + rl));
  __m128i second = _mm_set_epi32(lane(gr + 4 * rr), lane(gl + 4 * rl), lane(gr + 3 * rr), lane(gl + 3 * rl));
  const __m128i onward = _mm_set_epi32(lane(4 * rr), lane(4 * rl), lane(4 * rr), lane(4 * rl));
  for (; fours > 0; --fours, out += 8) {
    const __m128i s = reader.Next();
    if (FourReader<kind>::kFits16 || Fits16(s)) {
      AddRamped(s, first, second, out);
    } else {
      AddRampedScalar(s, gl, gr, rl, rr, out);
    }
    gl += 4 * rl;
    gr += 4 * rr;
    first = _mm_add_epi32(first, onward);
    second = _mm_add_epi32(second, onward);
  }
  return reader.position();
}

// Whether the ramp's gains stay within the split range over `frames` frames:
// they move in a straight line, so the first and the last frame tell.
inline bool RampSplits(std::int64_t g, std::int64_t r, std::uint32_t frames) {
  const std::int64_t a = g + r, b = g + static_cast<std::int64_t>(frames) * r;
  return a >= -kSplitGainLimit && a < kSplitGainLimit && b >= -kSplitGainLimit && b < kSplitGainLimit;
}
#endif

#if defined(__SSE2__)
// The wide loops for held levels, as many frames as they take: eight at a
// time where the processor has AVX2, then four. Moves `out` and `frames` on;
// returns the new position.
template <Interpolation kind>
inline std::int64_t MixHeldWide(const std::int16_t* d, std::int64_t pos, std::int64_t step, std::int32_t gl,
                                std::int32_t gr, std::int32_t*& out, std::uint32_t& frames) {
  if (gl < 0 || gl > 32767 || gr < 0 || gr > 32767) return pos;
#if defined(POMELIRA_MIXER_AVX2)
  if (MixerHasAvx2()) {
    const std::uint32_t eights = frames / 8;
    pos = MixHeldEights(kind, d, pos, step, gl, gr, out, eights);
    out += 16 * static_cast<std::size_t>(eights);
    frames -= 8 * eights;
  }
#endif
  const std::uint32_t fours = frames / 4;
  pos = MixHeldFours<kind>(d, pos, step, gl, gr, out, fours);
  out += 8 * static_cast<std::size_t>(fours);
  frames -= 4 * fours;
  return pos;
}

// The glide's held stretches with the widest loops the processor has.
template <Interpolation kind>
inline std::int64_t MixGlideHoldsWide(MixerVoice& v, std::int64_t pos, std::int64_t step, std::int32_t*& out,
                               std::uint32_t& frames) {
#if defined(POMELIRA_MIXER_AVX2)
  if (MixerHasAvx2()) return MixGlideHoldsByEight(kind, v, pos, step, out, frames);
#endif
  return MixGlideHolds<kind>(v, pos, step, out, frames);
}

// The Q24 ramp four frames at a time where its gains allow. Moves `out`,
// `frames` and the gains on; returns the new position.
template <Interpolation kind>
inline std::int64_t MixRampWide(const std::int16_t* d, std::int64_t pos, std::int64_t step, std::int64_t& gl,
                                std::int64_t& gr, std::int64_t rl, std::int64_t rr, std::int32_t*& out,
                                std::uint32_t& frames) {
  const std::uint32_t fours = frames / 4;
  if (fours == 0 || !RampSplits(gl, rl, 4 * fours) || !RampSplits(gr, rr, 4 * fours)) return pos;
  pos = MixRampFours<kind>(d, pos, step, gl, gr, rl, rr, out, fours);
  out += 8 * static_cast<std::size_t>(fours);
  frames -= 4 * fours;
  gl += 4 * static_cast<std::int64_t>(fours) * rl;
  gr += 4 * static_cast<std::int64_t>(fours) * rr;
  return pos;
}
#endif

// Held levels, in Q14.
template <Interpolation kind>
void MixHeldRun(MixerVoice& v, std::int32_t* out, std::uint32_t frames) {
  std::int64_t pos = v.position;
  const std::int64_t step = v.backwards ? -v.step : v.step;
  const auto gl = static_cast<std::int32_t>(v.gainLeft * kSteadyGainOne);
  const auto gr = static_cast<std::int32_t>(v.gainRight * kSteadyGainOne);
  // A silent voice (volume or envelope at zero) still moves through its sample.
  if (gl == 0 && gr == 0) {
    v.position = pos + step * static_cast<std::int64_t>(frames);
    return;
  }
#if defined(__SSE2__)
  if constexpr (kind != Interpolation::kNone) pos = MixHeldWide<kind>(v.data, pos, step, gl, gr, out, frames);
#endif
  v.position = MixSteady<kind>(v.data, pos, step, gl, gr, out, frames, kCubic.weights);
}

// Levels on their way to a target: a tick-long glide in held stretches as
// far as they go, the rest in Q24 steps frame by frame.
template <Interpolation kind>
void MixRampRun(MixerVoice& v, std::int32_t* out, std::uint32_t frames) {
  const std::int16_t* d = v.data;
  std::int64_t pos = v.position;
  const std::int64_t step = v.backwards ? -v.step : v.step;
#if defined(__SSE2__)
  if constexpr (kind != Interpolation::kNone) {
    if (v.glide && frames >= kGlideHold) pos = MixGlideHoldsWide<kind>(v, pos, step, out, frames);
  }
#endif
  std::int64_t gl = static_cast<std::int64_t>(v.gainLeft * kGainOne);
  std::int64_t gr = static_cast<std::int64_t>(v.gainRight * kGainOne);
  const auto rl = static_cast<std::int64_t>(v.rampLeft * kGainOne);
  const auto rr = static_cast<std::int64_t>(v.rampRight * kGainOne);
#if defined(__SSE2__)
  if constexpr (kind != Interpolation::kNone) pos = MixRampWide<kind>(d, pos, step, gl, gr, rl, rr, out, frames);
#endif
  for (std::int32_t* const end = out + 2 * static_cast<std::size_t>(frames); out != end; out += 2) {
    const std::int64_t s = Interpolate<kind>(d, pos, kCubic.weights);
    gl += rl;
    gr += rr;
    out[0] += static_cast<std::int32_t>((s * gl) >> 24);
    out[1] += static_cast<std::int32_t>((s * gr) >> 24);
    pos += step;
  }
  v.position = pos;
  v.gainLeft = static_cast<float>(gl / kGainOne);
  v.gainRight = static_cast<float>(gr / kGainOne);
}

template <Interpolation kind>
void Mixer::MixRun(MixerVoice& v, std::int32_t* out, std::uint32_t frames, bool ramping) {
  if (ramping) {
    MixRampRun<kind>(v, out, frames);
  } else {
    MixHeldRun<kind>(v, out, frames);
  }
}

void Mixer::MixVoice(MixerVoice& v, std::int32_t* out, std::uint32_t frames) {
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
      room = (v.position - (Frames(v.loopStart) - kMirrorNudge) - 1) / v.step + 1;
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
  for (MixerVoice& v : voices_) {
    if (v.active) MixVoice(v, out, frames);
  }
}

}  // namespace engine
