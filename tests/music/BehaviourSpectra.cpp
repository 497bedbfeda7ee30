#include "tests/music/BehaviourSpectra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace behaviour {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinCosine = 0.90;
constexpr double kLevelToleranceDb = 3.0;
// Below -60 dBFS on both sides a block is silence on both; with the louder
// side below -50 dBFS a difference is too faint to count.
constexpr double kQuiet = 1e-6;
constexpr double kFaint = 1e-5;
// Bins kept per block: those 34 dB and more under the peak, or past the
// strongest 40, move a cosine by less than a hundredth.
constexpr float kKeepBelowPeak = 0.02f;
constexpr std::size_t kMaxBins = 40;

using Complex = std::complex<double>;

void Fft(std::vector<Complex>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const Complex turn = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      Complex w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= turn) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

const std::array<double, kBlockFrames>& Hann() {
  static const std::array<double, kBlockFrames> window = [] {
    std::array<double, kBlockFrames> w{};
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / (kBlockFrames - 1));
    return w;
  }();
  return window;
}

Spectrum BlockSpectrum(const std::int16_t* stereo, std::size_t start, int side) {
  std::vector<Complex> a(kBlockFrames);
  Spectrum s;
  for (std::size_t i = 0; i < kBlockFrames; ++i) {
    const double x = stereo[2 * (start + i) + static_cast<std::size_t>(side)] / 32768.0 * Hann()[i];
    a[i] = x;
    s.energy += x * x;
  }
  s.energy /= kBlockFrames;
  Fft(a);
  std::vector<std::pair<int, float>> bins;
  float peak = 0;
  for (std::size_t k = 0; k <= kBlockFrames / 2; ++k) peak = std::max(peak, static_cast<float>(std::abs(a[k])));
  if (peak <= 0) return s;
  for (std::size_t k = 0; k <= kBlockFrames / 2; ++k) {
    const auto m = static_cast<float>(std::abs(a[k])) / peak;
    if (m >= kKeepBelowPeak) bins.emplace_back(static_cast<int>(k), m);
  }
  if (bins.size() > kMaxBins) {
    std::nth_element(bins.begin(), bins.begin() + kMaxBins, bins.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    bins.resize(kMaxBins);
    std::sort(bins.begin(), bins.end());
  }
  s.bins = std::move(bins);
  return s;
}

double Cosine(const Spectrum& a, const Spectrum& b) {
  double dot = 0, aa = 0, bb = 0;
  std::size_t j = 0;
  for (const auto& [bin, m] : a.bins) {
    aa += static_cast<double>(m) * m;
    while (j < b.bins.size() && b.bins[j].first < bin) ++j;
    if (j < b.bins.size() && b.bins[j].first == bin) dot += static_cast<double>(m) * b.bins[j].second;
  }
  for (const auto& [bin, m] : b.bins) bb += static_cast<double>(m) * m;
  return aa > 0 && bb > 0 ? dot / std::sqrt(aa * bb) : 0.0;
}

// Whether one block of a against one of b sounds different.
bool BlocksDiffer(const Spectrum& a, const Spectrum& b, double gain) {
  const double ea = a.energy, eb = b.energy * gain * gain;
  if (ea < kQuiet && eb < kQuiet) return false;
  if (std::max(ea, eb) < kFaint) return false;
  const double levelDb = 10 * std::log10(std::max(ea, 1e-12) / std::max(eb, 1e-12));
  return std::abs(levelDb) > kLevelToleranceDb || Cosine(a, b) < kMinCosine;
}

void Count(Mismatch& m, std::size_t block, bool differ) {
  ++m.compared;
  if (!differ) return;
  ++m.differing;
  m.windows.push_back(block);
}

void WriteSide(std::FILE* f, const Spectrum& s) {
  std::fprintf(f, "%.4g", s.energy);
  for (const auto& [bin, m] : s.bins) std::fprintf(f, " %d:%.0f", bin, m * 1000);
  std::fprintf(f, "\n");
}

bool ReadSide(std::istream& in, Spectrum& s) {
  std::string line;
  if (!std::getline(in, line)) return false;
  std::istringstream fields(line);
  if (!(fields >> s.energy)) return false;
  int bin = 0;
  char colon = 0;
  float m = 0;
  while (fields >> bin >> colon >> m) s.bins.emplace_back(bin, m / 1000);
  // A line cut short or spoiled stops before its end.
  return fields.eof() && !in.eof();
}

}  // namespace

Spectra SpectraOf(const std::int16_t* stereo, std::size_t frames) {
  Spectra out;
  for (std::size_t start = 0; start + kBlockFrames <= frames; start += kBlockHop) {
    out.left.push_back(BlockSpectrum(stereo, start, 0));
    out.right.push_back(BlockSpectrum(stereo, start, 1));
  }
  return out;
}

void KeepStart(Spectra& s, double seconds) {
  const auto blocks = static_cast<std::size_t>(seconds * 44100 / kBlockHop);
  if (seconds <= 0 || s.left.size() <= blocks) return;
  s.left.resize(blocks);
  s.right.resize(blocks);
}

Mismatch CompareSpectraSides(const Spectra& s) {
  Mismatch m;
  for (std::size_t i = 0; i < s.left.size(); ++i) Count(m, i, BlocksDiffer(s.left[i], s.right[i], 1.0));
  return m;
}

Mismatch CompareSpectra(const Spectra& ours, const Spectra& reference, double gain) {
  Mismatch m;
  const std::size_t n = std::min(ours.left.size(), reference.left.size());
  for (std::size_t i = 0; i < n; ++i) {
    const bool differ = BlocksDiffer(ours.left[i], reference.left[i], 1 / gain) ||
                        BlocksDiffer(ours.right[i], reference.right[i], 1 / gain);
    Count(m, i, differ);
  }
  return m;
}

bool WriteSpectra(const std::string& path, const Spectra& s) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (std::size_t i = 0; i < s.left.size(); ++i) {
    WriteSide(f, s.left[i]);
    WriteSide(f, s.right[i]);
  }
  return std::fclose(f) == 0;
}

// Every line ends with a newline and every block has both sides: a file cut
// anywhere, or an empty one, is refused, so a comparison can never pass on
// nothing.
bool ReadSpectra(const std::string& path, Spectra& s) {
  std::ifstream in(path);
  if (!in) return false;
  s = {};
  while (in.peek() != std::char_traits<char>::eof()) {
    Spectrum left, right;
    if (!ReadSide(in, left) || !ReadSide(in, right)) return false;
    s.left.push_back(std::move(left));
    s.right.push_back(std::move(right));
  }
  return !s.left.empty();
}

}  // namespace behaviour
