// A waveform's sketch: per block of frames and per side, its energy and its
// projections on a few fixed patterns of +1 and -1. Two sketches made with the
// same patterns tell how far apart two waveforms are sample by sample, with
// neither stored: a projection of the difference is the difference of the
// projections, and a projection's square is, on average over the patterns, the
// energy of what was projected. A whole song's reference fits in kilobytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sketch {

inline constexpr std::size_t kBlockFrames = 4096;
inline constexpr std::size_t kProjections = 8;

struct Side {
  std::int64_t energy = 0;
  std::array<std::int32_t, kProjections> projections{};
};
using Block = std::array<Side, 2>;  // left, right
using Sketch = std::vector<Block>;

// Takes interleaved stereo in pieces of any length; whole blocks only, a last
// partial block is left out.
class Sketcher {
 public:
  void Add(const std::int16_t* stereo, std::size_t frames);
  const Sketch& Blocks() const { return blocks_; }

 private:
  Sketch blocks_;
  Block current_{};
  std::size_t frame_ = 0;  // within the current block
};

// The SNR in dB of `ours` against `reference` after scaling ours by the gain
// that fits best, over the blocks both cover; -inf when either is silent.
double Snr(const Sketch& reference, const Sketch& ours);

bool Write(const std::string& path, const Sketch& s);
bool Read(const std::string& path, Sketch& s);  // refuses a file of the wrong size or an empty one

}  // namespace sketch
