#include "music/MixerAvx2.h"

#if defined(POMELIRA_MIXER_AVX2)
#include <immintrin.h>

#include <cstring>

// Only the functions marked so use AVX2; the rest of the program runs on
// any x86-64 processor.
#define POMELIRA_AVX2 __attribute__((target("avx2")))

namespace engine {
namespace {

const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// Linear interpolation for eight frames a call, in the SSE2 reader's
// arithmetic: d0 + ((d1 - d0) * t >> 15) as (d0 * (32767 - t) + d1 * t + d0)
// >> 15, one multiply-add over a pair of neighbouring samples. The pairs
// come in one at a time: a gather instruction is slower here. The result
// lies between d0 and d1, so it always fits 16 bits.
class EightLinearReader {
 public:
  static constexpr bool kFits16 = true;
  POMELIRA_AVX2 EightLinearReader(const std::int16_t* d, std::int64_t pos, std::int64_t step)
      : d_(d), pos_(pos), step_(step) {
    const auto s32 = static_cast<std::uint32_t>(step), p32 = static_cast<std::uint32_t>(pos);
    fractions_ = _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<int>(p32)),
        _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(s32)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    fractionStep_ = _mm256_set1_epi32(static_cast<int>(8 * s32));
  }
  POMELIRA_AVX2 __m256i Next() {
    __m128i lo = _mm_cvtsi32_si128(Pair(0)), hi = _mm_cvtsi32_si128(Pair(4));
    lo = _mm_insert_epi32(lo, Pair(1), 1);
    hi = _mm_insert_epi32(hi, Pair(5), 1);
    lo = _mm_insert_epi32(lo, Pair(2), 2);
    hi = _mm_insert_epi32(hi, Pair(6), 2);
    lo = _mm_insert_epi32(lo, Pair(3), 3);
    hi = _mm_insert_epi32(hi, Pair(7), 3);
    pos_ += 8 * step_;
    const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    const __m256i t = _mm256_srli_epi32(fractions_, 17);
    fractions_ = _mm256_add_epi32(fractions_, fractionStep_);
    const __m256i weights = _mm256_add_epi32(_mm256_slli_epi32(t, 16), _mm256_sub_epi32(_mm256_set1_epi32(32767), t));
    const __m256i first = _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, weights), first), 15);
  }

 private:
  POMELIRA_AVX2 int Pair(int k) const {
    int pair;
    std::memcpy(&pair, d_ + ((pos_ + k * step_) >> 32), sizeof pair);
    return pair;
  }
  const std::int16_t* d_;
  std::int64_t pos_, step_;
  __m256i fractions_, fractionStep_;
};

// The spline for eight frames a call: d[i - 1] .. d[i + 2] against the
// weights for the position's top ten fraction bits, one multiply-add giving
// two partial sums a frame, then the pairs summed: the scalar loop's integer
// sum in another order. A spline can overshoot, so the result may need more
// than 16 bits.
class EightCubicReader {
 public:
  static constexpr bool kFits16 = false;
  POMELIRA_AVX2 EightCubicReader(const std::int16_t* d, std::int64_t pos, std::int64_t step)
      : d_(d), weights_(CubicWeightLanes()), pos_(pos), step_(step) {}
  POMELIRA_AVX2 __m256i Next() {
    // Frames 0, 1, 4, 5 in one register and 2, 3, 6, 7 in the other: the
    // shuffles that pick the partial sums then leave the frames in order.
    const __m256i a = Quads(0, 1, 4, 5), b = Quads(2, 3, 6, 7);
    const __m256i wa = Weights(0, 1, 4, 5), wb = Weights(2, 3, 6, 7);
    pos_ += 8 * step_;
    const __m256 ma = _mm256_castsi256_ps(_mm256_madd_epi16(a, wa)), mb = _mm256_castsi256_ps(_mm256_madd_epi16(b, wb));
    const __m256i first = _mm256_castps_si256(_mm256_shuffle_ps(ma, mb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i second = _mm256_castps_si256(_mm256_shuffle_ps(ma, mb, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_srai_epi32(_mm256_add_epi32(first, second), 14);
  }

 private:
  // Four 64-bit lanes: frames j and k in the low half, l and m in the high.
  static POMELIRA_AVX2 __m256i Lanes(long long j, long long k, long long l, long long m) {
    const __m128i low = _mm_insert_epi64(_mm_cvtsi64_si128(j), k, 1),
                  high = _mm_insert_epi64(_mm_cvtsi64_si128(l), m, 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
  POMELIRA_AVX2 __m256i Quads(int j, int k, int l, int m) const { return Lanes(Quad(j), Quad(k), Quad(l), Quad(m)); }
  POMELIRA_AVX2 __m256i Weights(int j, int k, int l, int m) const {
    return Lanes(Weight(j), Weight(k), Weight(l), Weight(m));
  }
  // d[i - 1] .. d[i + 2] for frame k.
  long long Quad(int k) const {
    long long quad;
    std::memcpy(&quad, d_ + ((pos_ + k * step_) >> 32) - 1, sizeof quad);
    return quad;
  }
  long long Weight(int k) const {
    long long w;
    std::memcpy(&w, weights_[static_cast<std::uint32_t>(pos_ + k * step_) >> 22].data(), sizeof w);
    return w;
  }
  const std::int16_t* d_;
  const CubicLanes& weights_;
  std::int64_t pos_, step_;
};

// Adds s * level >> 14 to eight stereo frames for levels within 0..32767.
// When the samples fit 16 bits, a multiply-add against a zero upper half
// gives each product exactly; else the scalar loop's arithmetic does.
template <bool kFits16>
POMELIRA_AVX2 inline void AddHeldEight(__m256i s, std::int32_t gl, std::int32_t gr, __m256i gains, std::int32_t* out) {
  if constexpr (!kFits16) {
    if (!_mm256_testc_si256(_mm256_cmpeq_epi32(s, _mm256_srai_epi32(_mm256_slli_epi32(s, 16), 16)),
                            _mm256_set1_epi32(-1))) {
      alignas(32) std::int32_t v[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(v), s);
      for (int k = 0; k < 8; ++k) {
        out[2 * k] += (v[k] * gl) >> 14;
        out[2 * k + 1] += (v[k] * gr) >> 14;
      }
      return;
    }
  }
  const __m256i front = _mm256_permutevar8x32_epi32(s, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
  const __m256i back = _mm256_permutevar8x32_epi32(s, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
  auto* o = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(o,
                      _mm256_add_epi32(_mm256_loadu_si256(o), _mm256_srai_epi32(_mm256_madd_epi16(front, gains), 14)));
  _mm256_storeu_si256(
      o + 1, _mm256_add_epi32(_mm256_loadu_si256(o + 1), _mm256_srai_epi32(_mm256_madd_epi16(back, gains), 14)));
}

POMELIRA_AVX2 inline __m256i HeldGains(std::int32_t gl, std::int32_t gr) {
  return _mm256_set_epi32(gr, gl, gr, gl, gr, gl, gr, gl);
}

template <class Reader>
POMELIRA_AVX2 std::int64_t HeldEights(const std::int16_t* d, std::int64_t pos, std::int64_t step, std::int32_t gl,
                                      std::int32_t gr, std::int32_t* out, std::uint32_t eights) {
  Reader reader(d, pos, step);
  const __m256i gains = HeldGains(gl, gr);
  for (std::uint32_t k = 0; k < eights; ++k, out += 16) {
    AddHeldEight<Reader::kFits16>(reader.Next(), gl, gr, gains, out);
  }
  return pos + 8 * static_cast<std::int64_t>(eights) * step;
}

template <class Reader>
POMELIRA_AVX2 std::int64_t GlideHoldsByEight(MixerVoice& v, std::int64_t pos, std::int64_t step, std::int32_t*& out,
                                             std::uint32_t& frames) {
  static_assert(kGlideHold % 8 == 0);
  Reader reader(v.data, pos, step);
  // Locals, so that the stores to the mix do not send them through memory.
  std::int32_t* o = out;
  std::uint32_t left = frames;
  float gainLeft = v.gainLeft, gainRight = v.gainRight;
  for (std::int32_t hl, hr; left >= kGlideHold; left -= kGlideHold) {
    if (!GlideHoldLevel(gainLeft, v.rampLeft, hl) || !GlideHoldLevel(gainRight, v.rampRight, hr)) break;
    const __m256i gains = HeldGains(hl, hr);
    for (std::uint32_t k = 0; k < kGlideHold / 8; ++k, o += 16) {
      AddHeldEight<Reader::kFits16>(reader.Next(), hl, hr, gains, o);
    }
    gainLeft += v.rampLeft * kGlideHold;
    gainRight += v.rampRight * kGlideHold;
  }
  v.gainLeft = gainLeft;
  v.gainRight = gainRight;
  out = o;
  pos += static_cast<std::int64_t>(frames - left) * step;
  frames = left;
  return pos;
}

}  // namespace

bool MixerHasAvx2() { return kHasAvx2; }

std::int64_t MixHeldEights(Interpolation kind, const std::int16_t* d, std::int64_t pos, std::int64_t step,
                           std::int32_t gl, std::int32_t gr, std::int32_t* out, std::uint32_t eights) {
  return kind == Interpolation::kCubic ? HeldEights<EightCubicReader>(d, pos, step, gl, gr, out, eights)
                                       : HeldEights<EightLinearReader>(d, pos, step, gl, gr, out, eights);
}

std::int64_t MixGlideHoldsByEight(Interpolation kind, MixerVoice& v, std::int64_t pos, std::int64_t step,
                                  std::int32_t*& out, std::uint32_t& frames) {
  return kind == Interpolation::kCubic ? GlideHoldsByEight<EightCubicReader>(v, pos, step, out, frames)
                                       : GlideHoldsByEight<EightLinearReader>(v, pos, step, out, frames);
}

}  // namespace engine
#endif
