// Whole songs against FastTracker 2's own rendering: each module listed in
// tests/music/ft2/songs.txt is rendered from start to end with the linear
// mixer, sketched as it is made (tests/music/WaveformSketch.h), and its SNR
// against the sketch of the tracker's rendering checked against a floor.
// Prints one line per module; fails when any falls under its floor or cannot
// be read.
//   music_ft2_songs ROOT                    ROOT: the checkout
//   music_ft2_songs --sketch IN.s16 OUT     the sketch of a raw 16-bit stereo rendering
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "music/XmLoader.h"
#include "tests/music/WaveformSketch.h"
#include "tools/xmrender/Render.h"

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SketchSink : public RenderSink {
 public:
  bool Audio(const std::int16_t* stereo, std::uint32_t frames) override {
    sketcher.Add(stereo, frames);
    return true;
  }
  sketch::Sketcher sketcher;
};

bool SketchOurs(const std::string& path, sketch::Sketch& out) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  engine::Module module;
  if (bytes.empty() || !engine::LoadModule(bytes.data(), bytes.size(), module).ok) return false;
  RenderSettings settings;
  settings.interpolation = engine::Interpolation::kLinear;
  SketchSink sink;
  RenderSongTo(module, settings, sink);
  out = sink.sketcher.Blocks();
  return !out.empty();
}

int SketchRaw(const std::string& in, const std::string& out) {
  const std::vector<std::uint8_t> bytes = ReadBytes(in);
  std::vector<std::int16_t> stereo(bytes.size() / 4 * 2);
  for (std::size_t i = 0; i < stereo.size(); ++i) {
    stereo[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  sketch::Sketcher s;
  s.Add(stereo.data(), stereo.size() / 2);
  return sketch::Write(out, s.Blocks()) ? 0 : 1;
}

int CheckSongs(const std::string& root) {
  std::ifstream list(root + "/tests/music/ft2/songs.txt");
  std::string line;
  int checked = 0, failed = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string module;
    double floor = 0;
    if (!(fields >> module >> floor)) {
      std::printf("bad line: %s\n", line.c_str());
      ++failed;
      continue;
    }
    std::string name = module.substr(module.rfind('/') + 1);
    name.resize(name.size() - 3);
    sketch::Sketch reference, ours;
    const bool read = sketch::Read(root + "/tests/music/ft2/sketches/" + name + ".sketch", reference) &&
                      SketchOurs(root + "/" + module, ours);
    const double snr = read ? sketch::Snr(reference, ours) : -INFINITY;
    const bool pass = snr >= floor;
    std::printf("%-26s %6.1f s  SNR %6.1f dB (floor %4.1f)  %s\n", name.c_str(),
                static_cast<double>(ours.size() * sketch::kBlockFrames) / 44100, snr, floor,
                read ? (pass ? "pass" : "FAIL") : "FAIL: cannot read or render");
    ++checked;
    failed += !pass;
  }
  std::printf("%d of %d songs at or above their floor\n", checked - failed, checked);
  return checked > 0 && failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--sketch" && argc == 4) return SketchRaw(argv[2], argv[3]);
  if (argc == 2 && !mode.empty() && mode[0] != '-') return CheckSongs(mode);
  std::fprintf(stderr, "usage: music_ft2_songs ROOT | --sketch IN.s16 OUT\n");
  return 2;
}
