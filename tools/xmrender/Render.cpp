#include "tools/xmrender/Render.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "music/XmPlayer.h"
#include "tools/wav/WavFile.h"

namespace {

struct TimelineContext {
  Rendering* out;
  double ms;
};

void OnRow(void* context, int order, int row) {
  auto* t = static_cast<TimelineContext*>(context);
  t->out->rows.push_back(RowStart{order, row, t->ms});
}

}  // namespace

Rendering RenderSong(const engine::Module& module, std::uint32_t rate, engine::Interpolation interpolation, bool keepAudio,
                     double maxSeconds) {
  Rendering out;
  static engine::Player player;  // large: keep it off the stack
  player.Start(&module, rate);
  player.mixer().SetInterpolation(interpolation);
  TimelineContext context{&out, 0.0};
  player.SetRowHook(OnRow, &context);
  std::vector<std::int32_t> mix;
  const auto limit = static_cast<std::uint64_t>(maxSeconds * rate);
  // Room for ten minutes up front: growing by copies cost more than the mixing of a short song,
  // and pages never written are never touched.
  if (keepAudio) out.stereo.reserve(2 * static_cast<std::size_t>(std::min<std::uint64_t>(limit, 600ull * rate)));
  while (!player.songEnded() && out.frames < limit) {
    const std::uint32_t frames = player.RunTick();
    mix.assign(2 * static_cast<std::size_t>(frames), 0);
    player.mixer().Mix(mix.data(), frames);
    if (keepAudio) {
      // Sized once per tick: a plain loop over it vectorises, a push_back per sample does not.
      const std::size_t at = out.stereo.size();
      out.stereo.resize(at + mix.size());
      std::int16_t* to = out.stereo.data() + at;
      for (std::size_t i = 0; i < mix.size(); ++i) to[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
    }
    out.frames += frames;
    context.ms = static_cast<double>(out.frames) * 1000.0 / rate;
  }
  player.SetRowHook(nullptr, nullptr);
  out.durationMs = context.ms;
  return out;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo, std::uint32_t rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const std::uint64_t frames = stereo.size() / 2;
  std::uint8_t header[kWavHeaderBytes];
  WavHeader(header, rate, frames);
  const bool written = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
                       WriteWavFrames(f, stereo.data(), frames);
  return std::fclose(f) == 0 && written;
}

bool WriteTimeline(const std::string& path, const Rendering& r) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const RowStart& row : r.rows) std::fprintf(f, "%d %d %.3f\n", row.order, row.row, row.ms);
  std::fprintf(f, "# duration_ms %.3f\n", r.durationMs);
  return std::fclose(f) == 0;
}
