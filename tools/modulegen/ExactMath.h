// Maths with the same result on every machine and compiler: only +, -, *, /
// in a fixed order, no libm. The generated module is compared byte for byte,
// and libm's sin/exp are free to differ in the last bit between versions.
#pragma once

#include <cstdint>

namespace modulegen {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

double ExactSin(double x);
double ExactExp(double x);
double ExactExp2(double x);
// Rounds half away from zero.
int32_t RoundToInt(double x);

// A small fixed-seed generator: the same noise on every run.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  // Uniform in [-1, 1).
  double Next();

 private:
  uint32_t state_;
};

}  // namespace modulegen
