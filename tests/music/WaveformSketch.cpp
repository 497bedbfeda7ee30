#include "tests/music/WaveformSketch.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace sketch {
namespace {

// The patterns: one bit per frame and projection, from a fixed integer
// sequence, so every build projects alike.
struct Patterns {
  std::array<std::array<std::int8_t, kBlockFrames>, kProjections> sign{};
  Patterns() {
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    for (auto& row : sign) {
      for (std::int8_t& s : row) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s = (x >> 40) & 1 ? 1 : -1;
      }
    }
  }
};

const Patterns kPatterns;

constexpr std::size_t kSideBytes = 8 + 4 * kProjections;

void PutLittleEndian(std::vector<char>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLittleEndian(const std::vector<char>& in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

void Sketcher::Add(const std::int16_t* stereo, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t side = 0; side < 2; ++side) {
      const std::int32_t v = stereo[2 * f + side];
      Side& s = current_[side];
      s.energy += static_cast<std::int64_t>(v) * v;
      for (std::size_t k = 0; k < kProjections; ++k) s.projections[k] += kPatterns.sign[k][frame_] * v;
    }
    if (++frame_ == kBlockFrames) {
      blocks_.push_back(current_);
      current_ = {};
      frame_ = 0;
    }
  }
}

double Snr(const Sketch& reference, const Sketch& ours) {
  double signal = 0, cross = 0, oursSquared = 0;
  const std::size_t blocks = std::min(reference.size(), ours.size());
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t side = 0; side < 2; ++side) {
      signal += static_cast<double>(reference[b][side].energy);
      for (std::size_t k = 0; k < kProjections; ++k) {
        const double r = reference[b][side].projections[k], o = ours[b][side].projections[k];
        cross += r * o;
        oursSquared += o * o;
      }
    }
  }
  if (signal == 0 || oursSquared == 0) return -INFINITY;
  const double gain = cross / oursSquared;
  double error = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t side = 0; side < 2; ++side) {
      for (std::size_t k = 0; k < kProjections; ++k) {
        error += std::pow(reference[b][side].projections[k] - gain * ours[b][side].projections[k], 2);
      }
    }
  }
  error /= kProjections;
  return error == 0 ? INFINITY : 10 * std::log10(signal / error);
}

bool Write(const std::string& path, const Sketch& s) {
  std::vector<char> bytes;
  for (const Block& b : s) {
    for (const Side& side : b) {
      PutLittleEndian(bytes, static_cast<std::uint64_t>(side.energy), 8);
      for (std::int32_t p : side.projections) PutLittleEndian(bytes, static_cast<std::uint32_t>(p), 4);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool Read(const std::string& path, Sketch& s) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() % (2 * kSideBytes) != 0) return false;
  s.assign(bytes.size() / (2 * kSideBytes), Block{});
  std::size_t at = 0;
  for (Block& b : s) {
    for (Side& side : b) {
      side.energy = static_cast<std::int64_t>(GetLittleEndian(bytes, at, 8));
      at += 8;
      for (std::int32_t& p : side.projections) {
        p = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(bytes, at, 4)));
        at += 4;
      }
    }
  }
  return true;
}

}  // namespace sketch
