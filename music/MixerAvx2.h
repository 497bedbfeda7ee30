// The mixer's loops for processors with AVX2: held levels at linear and
// cubic interpolation, eight frames at a time, adding to the bit what
// Mixer.cpp's SSE2 and scalar loops add; and what both kinds of loop share.
// Not on Windows: its compiler does not align the stack for spills of
// 32-byte registers.
#pragma once
#include <array>
#include <cstdint>

#include "music/Mixer.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define POMELIRA_MIXER_AVX2 1
#endif

namespace engine {

// The Catmull-Rom spline's weights for 1024 fractional positions, Q14, as
// 16-bit lanes (all lie within -0.08..1.0) for multiply-adds.
using CubicLanes = std::array<std::array<std::int16_t, 4>, 1024>;
const CubicLanes& CubicWeightLanes();

// Q14 while a level holds: products with 16-bit samples stay in 32 bits.
inline constexpr float kSteadyGainOne = 16384.0f;

// A glide across a tick moves so little per frame that holding its level
// for a few frames at a time is inaudible, and it runs at the held speed.
inline constexpr std::uint32_t kGlideHold = 16;

// The level a glide holds over its next stretch, in Q14: the level at the
// stretch's middle. False when it is out of the held loops' range.
inline bool GlideHoldLevel(float gain, float ramp, std::int32_t& level) {
  level = static_cast<std::int32_t>((gain + ramp * (kGlideHold / 2)) * kSteadyGainOne);
  return level >= 0 && level <= 32767;
}

#if defined(POMELIRA_MIXER_AVX2)
// Whether this processor runs the loops below.
bool MixerHasAvx2();

// Held Q14 levels (0..32767) over `eights` groups of eight frames at linear
// or cubic interpolation; returns the new position.
std::int64_t MixHeldEights(Interpolation kind, const std::int16_t* d, std::int64_t pos, std::int64_t step,
                           std::int32_t gl, std::int32_t gr, std::int32_t* out, std::uint32_t eights);

// A glide's held stretches at linear or cubic interpolation while a whole
// one fits and its level is in range; moves `out`, `frames`, the position
// and the voice's gains on.
std::int64_t MixGlideHoldsByEight(Interpolation kind, MixerVoice& v, std::int64_t pos, std::int64_t step,
                                  std::int32_t*& out, std::uint32_t& frames);
#endif

}  // namespace engine
