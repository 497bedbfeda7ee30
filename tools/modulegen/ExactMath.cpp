/*
 * Computes sine, e^x, 2^x and noise with only arithmetic. Sine reduces the argument to one turn
 * around zero and sums a fixed-length Taylor series. e^x halves the argument into ±0.5, sums its
 * series and squares back, and 2^x goes through e^(x ln 2). NoiseSource is a 32-bit xorshift whose
 * state carries from call to call.
 */
#include "tools/modulegen/ExactMath.h"

namespace modulegen {

int32_t RoundToInt(double x) {
  return x >= 0 ? static_cast<int32_t>(x + 0.5) : -static_cast<int32_t>(-x + 0.5);
}

double ExactSin(double x) {
  // Reduce to [-pi, pi], then a Taylor series long enough for full accuracy.
  double turns = x / kTwoPi;
  int64_t whole = static_cast<int64_t>(turns >= 0 ? turns + 0.5 : turns - 0.5);
  double r = x - static_cast<double>(whole) * kTwoPi;
  double r2 = r * r;
  double term = r;
  double sum = r;
  for (int n = 1; n <= 14; ++n) {
    term = -term * r2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double ExactExp(double x) {
  // e^x = (e^(x / 2^k))^(2^k) with |x / 2^k| < 1/2.
  int halvings = 0;
  double r = x;
  while (r > 0.5 || r < -0.5) {
    r *= 0.5;
    ++halvings;
  }
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 18; ++n) {
    term = term * r / static_cast<double>(n);
    sum += term;
  }
  // For example, x = 3 needs three halvings to reach 0.375, so the series result is squared three
  // times: (e^0.375)^8.
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

double ExactExp2(double x) { return ExactExp(x * 0.69314718055994530942); }

double NoiseSource::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

}  // namespace modulegen
