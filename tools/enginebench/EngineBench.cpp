// How fast the engine renders the demo's module: whole song, 44.1 kHz
// stereo, cubic interpolation, the demo's pan separation, in the 512-frame
// chunks the engine renders in. Prints the real-time factor (seconds of music
// per second of rendering), the median of ten runs (the first runs of a
// just-in-time compiled build are slower; each run is printed). Built natively and for the web
// (run with node) to compare the two.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "assets/AssetBank.h"
#include "music/XmLoader.h"
#include "music/XmPlayer.h"

namespace {
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kChunkFrames = 512;
constexpr int kPanSeparation = 40;
constexpr double kMaxSongSeconds = 900;
constexpr int kRuns = 10;

struct RunResult {
  double musicSeconds;
  double renderSeconds;
};

RunResult RenderSong(const engine::Module& module) {
  engine::Player player;
  player.Start(&module, kRate);
  player.SetInterpolation(engine::Interpolation::kCubic);
  player.SetPanSeparation(kPanSeparation);
  std::vector<std::int32_t> mix(2 * kChunkFrames);
  std::int64_t sink = 0;
  const auto begin = std::chrono::steady_clock::now();
  while (!player.songEnded() && player.framesRendered() < kMaxSongSeconds * kRate) {
    std::fill(mix.begin(), mix.end(), 0);
    player.Render(mix.data(), kChunkFrames);
    sink += mix[0];
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
  if (sink == 42) std::puts("");   // keeps the mixing from being optimised away
  return {static_cast<double>(player.framesRendered()) / kRate, spent.count()};
}
}  // namespace

int main() {
  engine::Module module;
  const engine::LoadResult loaded = engine::LoadModule(MusicModule, MusicModuleSize, module);
  if (!loaded.ok) {
    std::fprintf(stderr, "enginebench: the module did not load: %s\n", loaded.error.c_str());
    return 1;
  }
  std::vector<double> factors;
  for (int run = 0; run < kRuns; ++run) {
    const RunResult result = RenderSong(module);
    factors.push_back(result.musicSeconds / result.renderSeconds);
    std::printf("run %d: %.1f s of music in %.3f s: %.0fx real time\n", run + 1, result.musicSeconds,
                result.renderSeconds, factors.back());
  }
  std::sort(factors.begin(), factors.end());
  std::printf("median: %.0fx real time (slowest %.0fx, fastest %.0fx)\n", (factors[kRuns / 2 - 1] + factors[kRuns / 2]) / 2,
              factors.front(), factors.back());
  return 0;
}
