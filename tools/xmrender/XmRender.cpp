// xmrender IN.xm OUT.wav [--rate N] [--interpolation none|linear|cubic] [--timeline FILE]
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/XmLoader.h"
#include "tools/xmrender/Render.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: xmrender IN.xm OUT.wav [--rate N] [--interpolation none|linear|cubic] [--timeline FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::uint32_t rate = 44100;
  engine::Interpolation interpolation = engine::Interpolation::kCubic;
  std::string timeline;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rate" && i + 1 < argc) {
      const long r = std::strtol(argv[++i], nullptr, 10);
      if (r < 8000 || r > 192000) {
        std::fprintf(stderr, "xmrender: rate must be 8000..192000\n");
        return 2;
      }
      rate = static_cast<std::uint32_t>(r);
    } else if (a == "--interpolation" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v == "none") interpolation = engine::Interpolation::kNone;
      else if (v == "linear") interpolation = engine::Interpolation::kLinear;
      else if (v == "cubic") interpolation = engine::Interpolation::kCubic;
      else return Usage();
    } else if (a == "--timeline" && i + 1 < argc) {
      timeline = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Usage();

  std::ifstream in(positional[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "xmrender: cannot read %s\n", positional[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static engine::Module module;
  const engine::LoadResult loaded = engine::LoadModule(bytes.data(), bytes.size(), module);
  if (!loaded.ok) {
    std::fprintf(stderr, "xmrender: %s: %s\n", positional[0].c_str(), loaded.error.c_str());
    return 1;
  }
  // CPU time, not wall time: the figure should not depend on what else runs.
  const std::clock_t start = std::clock();
  const Rendering r = RenderSong(module, rate, interpolation);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  if (!WriteWav(positional[1], r.stereo, rate)) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", positional[1].c_str());
    return 1;
  }
  if (!timeline.empty() && !WriteTimeline(timeline, r)) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", timeline.c_str());
    return 1;
  }
  std::printf("xmrender: %s: %d channels, %zu rows, %.3f s at %u Hz, rendered %.1fx real time (CPU)\n",
              positional[0].c_str(), module.channels, r.rows.size(), r.durationMs / 1000.0, rate,
              seconds > 0 ? r.durationMs / 1000.0 / seconds : 0.0);
  return 0;
}
