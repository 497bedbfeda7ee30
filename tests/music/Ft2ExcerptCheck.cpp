// Sample-level check against FastTracker 2's own rendering: each module listed
// in tests/music/ft2/excerpts.txt is rendered with the linear mixer and a
// quarter of a second of it compared, sample by sample after a least-squares
// gain, with the tracker's stored excerpt. Prints one line per module; fails
// when any falls under its floor or cannot be read.
//   music_ft2_excerpts ROOT        ROOT: the checkout
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "music/XmLoader.h"
#include "tools/xmrender/Render.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kExcerptFrames = kRate / 4;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tracker's excerpt: raw little-endian 16-bit stereo, exactly the expected length.
bool ReadExcerpt(const std::string& path, std::vector<double>& out) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  if (bytes.size() != 4 * kExcerptFrames) return false;
  out.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return true;
}

// SNR of `ours` against `reference` after scaling ours by the gain that fits best.
double WaveformSnr(const std::vector<double>& reference, const std::vector<double>& ours) {
  double cross = 0, oursSquared = 0, referenceSquared = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    cross += reference[i] * ours[i];
    oursSquared += ours[i] * ours[i];
    referenceSquared += reference[i] * reference[i];
  }
  if (oursSquared == 0 || referenceSquared == 0) return -INFINITY;
  const double gain = cross / oursSquared;
  double error = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) error += std::pow(reference[i] - gain * ours[i], 2);
  return error == 0 ? INFINITY : 10 * std::log10(referenceSquared / error);
}

bool RenderExcerpt(const std::string& path, double start, std::vector<double>& out) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  engine::Module module;
  if (bytes.empty() || !engine::LoadModule(bytes.data(), bytes.size(), module).ok) return false;
  const Rendering r = RenderSong(module, kRate, engine::Interpolation::kLinear, true, start + 0.5, true);
  const auto first = static_cast<std::size_t>(std::llround(start * kRate)) * 2;
  if (r.stereo.size() < first + 2 * kExcerptFrames) return false;
  out.assign(r.stereo.begin() + static_cast<std::ptrdiff_t>(first),
             r.stereo.begin() + static_cast<std::ptrdiff_t>(first + 2 * kExcerptFrames));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: music_ft2_excerpts ROOT\n");
    return 2;
  }
  const std::string root = argv[1];
  std::ifstream list(root + "/tests/music/ft2/excerpts.txt");
  std::string line;
  int checked = 0, failed = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string module;
    double start = 0, floor = 0;
    if (!(fields >> module >> start >> floor)) {
      std::printf("bad line: %s\n", line.c_str());
      ++failed;
      continue;
    }
    std::string name = module.substr(module.rfind('/') + 1);
    name.resize(name.size() - 3);
    std::vector<double> reference, ours;
    const bool read = ReadExcerpt(root + "/tests/music/ft2/excerpts/" + name + ".s16", reference) &&
                      RenderExcerpt(root + "/" + module, start, ours);
    const double snr = read ? WaveformSnr(reference, ours) : -INFINITY;
    const bool pass = snr >= floor;
    std::printf("%-22s from %5.2f s  SNR %6.1f dB (floor %2.0f)  %s\n", name.c_str(), start, snr, floor,
                read ? (pass ? "pass" : "FAIL") : "FAIL: cannot read or render");
    ++checked;
    failed += !pass;
  }
  std::printf("%d of %d excerpts at or above their floor\n", checked - failed, checked);
  return checked > 0 && failed == 0 ? 0 : 1;
}
