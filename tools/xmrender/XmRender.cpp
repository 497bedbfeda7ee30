// xmrender IN.xm OUT.wav [--rate N] [--interpolation none|linear|cubic] [--timeline FILE] [--max-seconds S]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "music/XmLoader.h"
#include "tools/wav/WavFile.h"
#include "tools/xmrender/Render.h"

namespace {

// Serves as both the --max-seconds default and the number shown in the usage text, so the two
// cannot drift apart.
constexpr double kDefaultMaxSeconds = 3600;

// Prints to stderr and returns 2, the exit code for bad arguments, so callers can return its
// result directly.
int Usage() {
  std::fprintf(stderr,
               "usage: xmrender IN.xm OUT.wav [--rate N] [--interpolation none|linear|cubic] [--timeline FILE]\n"
               "                [--max-seconds S]   (default %.0f: the limit for a song that never comes back)\n",
               kDefaultMaxSeconds);
  return 2;
}

struct Options {
  std::string in, out, timeline;
  // Sets 44100 Hz and cubic interpolation; pastSongEnd keeps its member default of false, and no
  // option here changes it.
  RenderSettings render{44100, engine::Interpolation::kCubic, kDefaultMaxSeconds};
};

// 0 when the arguments are good, else the exit code.
int ParseArguments(int argc, char** argv, Options& o) {
  // Collects every word not starting with "--"; exactly two are needed, the input first and the
  // output second.
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option is taken only when a value follows it; a trailing "--rate" falls through to the
    // "--" branch and prints the usage.
    if (a == "--rate" && i + 1 < argc) {
      char* end = nullptr;
      const long r = std::strtol(argv[++i], &end, 10);
      // strtol leaves end at the first character it could not parse, so "44100x" is refused; an
      // empty value parses as 0 and fails the range check.
      if (*end != '\0' || r < 8000 || r > 192000) {
        std::fprintf(stderr, "xmrender: rate must be 8000..192000\n");
        return 2;
      }
      o.render.rate = static_cast<std::uint32_t>(r);
    } else if (a == "--interpolation" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v == "none") o.render.interpolation = engine::Interpolation::kNone;
      else if (v == "linear") o.render.interpolation = engine::Interpolation::kLinear;
      else if (v == "cubic") o.render.interpolation = engine::Interpolation::kCubic;
      else return Usage();
    } else if (a == "--timeline" && i + 1 < argc) {
      o.timeline = argv[++i];
    } else if (a == "--max-seconds" && i + 1 < argc) {
      char* end = nullptr;
      const double s = std::strtod(argv[++i], &end);
      // isfinite refuses the "inf" and "nan" that strtod accepts.
      if (*end != '\0' || !std::isfinite(s) || s <= 0 || s > 86400) {
        std::fprintf(stderr, "xmrender: --max-seconds must be above 0 and at most 86400\n");
        return 2;
      }
      o.render.maxSeconds = s;
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Usage();
  o.in = positional[0];
  o.out = positional[1];
  return 0;
}

// Audio to the WAV file and row starts to the timeline file, as they come.
class FileSink : public RenderSink {
 public:
  // The timeline stream may be null, and then rows are dropped.
  FileSink(std::FILE* wav, std::uint32_t rate, std::FILE* timeline) : wav_(wav, rate), timeline_(timeline) {}
  void Row(const RowStart& row) override {
    if (timeline_) WriteTimelineRow(timeline_, row);
  }
  // A false result from the writer stops RenderSongTo early.
  bool Audio(const std::int16_t* stereo, std::uint32_t frames) override { return wav_.Write(stereo, frames); }
  bool CloseWav() { return wav_.Close(); }

 private:
  WavWriter wav_;
  std::FILE* timeline_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // A nonzero result from ParseArguments is already the exit code.
  if (const int bad = ParseArguments(argc, argv, o)) return bad;

  const auto module = std::make_unique<engine::Module>();
  {
    std::ifstream in(o.in, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "xmrender: cannot read %s\n", o.in.c_str());
      return 1;
    }
    // The file's bytes are dropped once loaded: the module holds its own copy.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loader fills the module in place and reports an error text when it fails.
    const engine::LoadResult loaded = engine::LoadModule(bytes.data(), bytes.size(), *module);
    if (!loaded.ok) {
      std::fprintf(stderr, "xmrender: %s: %s\n", o.in.c_str(), loaded.error.c_str());
      return 1;
    }
    // A damaged module is still rendered; the warning only goes to stderr.
    if (!loaded.warning.empty()) std::fprintf(stderr, "xmrender: %s: damaged: %s\n", o.in.c_str(), loaded.warning.c_str());
  }
  std::FILE* wav = std::fopen(o.out.c_str(), "wb");
  if (!wav) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", o.out.c_str());
    return 1;
  }
  // 256 KB at a time: with the stream's default buffer the render makes
  // thousands of write calls, whose cost on a virtual machine rivals the
  // mixing. Static, so that it outlives the stream on every way out.
  static char wavBuffer[256 << 10];
  std::setvbuf(wav, wavBuffer, _IOFBF, sizeof wavBuffer);
  std::FILE* timeline = nullptr;
  // The WAV stream is already open here, so it is closed before leaving on this failure.
  if (!o.timeline.empty() && !(timeline = std::fopen(o.timeline.c_str(), "w"))) {
    std::fclose(wav);
    std::fprintf(stderr, "xmrender: cannot write %s\n", o.timeline.c_str());
    return 1;
  }
  FileSink sink(wav, o.render.rate, timeline);
  // CPU time, not wall time: the figure should not depend on what else runs.
  const std::clock_t start = std::clock();
  const RenderSummary r = RenderSongTo(*module, o.render, sink);
  // Covers only the render. Opening and closing the files are left out of the speed figure.
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  // Is called even when the render stopped early. A failed close alone makes the exit code 1, with
  // the timeline closed unfinished.
  if (!sink.CloseWav()) {
    if (timeline) std::fclose(timeline);
    std::fprintf(stderr, "xmrender: cannot write %s\n", o.out.c_str());
    return 1;
  }
  if (timeline) {
    // The closing duration line can only be written after the render, once the total is known.
    WriteTimelineEnd(timeline, r.durationMs);
    if (std::fclose(timeline) != 0) {
      std::fprintf(stderr, "xmrender: cannot write %s\n", o.timeline.c_str());
      return 1;
    }
  }
  // The speed is song seconds over CPU seconds; a render too short for clock() to measure prints
  // 0.0 rather than dividing by zero.
  std::printf("xmrender: %s: %d channels, %llu rows, %.3f s at %u Hz, rendered %.1fx real time (CPU)\n", o.in.c_str(),
              module->channels, static_cast<unsigned long long>(r.rows), r.durationMs / 1000.0, o.render.rate,
              seconds > 0 ? r.durationMs / 1000.0 / seconds : 0.0);
  // A render that did not reach the song's end still keeps its output and exits 0, with only a
  // note on stderr.
  if (!r.songEnded) {
    std::fprintf(stderr, "xmrender: %s: stopped at --max-seconds %g; the song does not come back on itself before\n",
                 o.in.c_str(), o.render.maxSeconds);
  }
  return 0;
}
