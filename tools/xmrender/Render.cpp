#include "tools/xmrender/Render.h"

#include <algorithm>
#include <memory>

#include "music/XmPlayer.h"
#include "tools/wav/WavFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The mix clamped to 16 bits. The compiler leaves the plain loop scalar at
// this optimisation level; a saturating pack does eight samples at once.
void ClampTo16(const std::int32_t* mix, std::int16_t* pcm, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < n; ++i) pcm[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
}

struct RowContext {
  RenderSink* sink;
  std::uint64_t rows;
  double ms;
};

void OnRow(void* context, int order, int row) {
  auto* c = static_cast<RowContext*>(context);
  ++c->rows;
  c->sink->Row(RowStart{order, row, c->ms});
}

class MemorySink : public RenderSink {
 public:
  MemorySink(Rendering& out, bool keepAudio) : out_(out), keepAudio_(keepAudio) {}
  void Row(const RowStart& row) override { out_.rows.push_back(row); }
  bool Audio(const std::int16_t* stereo, std::uint32_t frames) override {
    if (keepAudio_) out_.stereo.insert(out_.stereo.end(), stereo, stereo + 2 * static_cast<std::size_t>(frames));
    return true;
  }

 private:
  Rendering& out_;
  bool keepAudio_;
};

}  // namespace

RenderSummary RenderSongTo(const engine::Module& module, const RenderSettings& settings, RenderSink& sink) {
  RenderSummary summary;
  const auto player = std::make_unique<engine::Player>();
  player->Start(&module, settings.rate);
  player->SetInterpolation(settings.interpolation);
  RowContext context{&sink, 0, 0.0};
  player->SetRowHook(OnRow, &context);
  std::vector<std::int32_t> mix;
  std::vector<std::int16_t> pcm;
  const auto limit = static_cast<std::uint64_t>(std::max(settings.maxSeconds, 0.0) * settings.rate);
  while ((settings.pastSongEnd || !player->songEnded()) && summary.frames < limit) {
    const std::uint32_t frames = player->RunTick();
    mix.assign(2 * static_cast<std::size_t>(frames), 0);
    player->Mix(mix.data(), frames);
    pcm.resize(mix.size());
    ClampTo16(mix.data(), pcm.data(), mix.size());
    summary.frames += frames;
    context.ms = static_cast<double>(summary.frames) * 1000.0 / settings.rate;
    if (!sink.Audio(pcm.data(), frames)) {
      summary.sinkFailed = true;
      break;
    }
  }
  summary.songEnded = player->songEnded();
  summary.rows = context.rows;
  summary.durationMs = context.ms;
  return summary;
}

Rendering RenderSong(const engine::Module& module, std::uint32_t rate, engine::Interpolation interpolation, bool keepAudio,
                     double maxSeconds, bool pastSongEnd) {
  Rendering out;
  MemorySink sink(out, keepAudio);
  const RenderSummary summary = RenderSongTo(module, RenderSettings{rate, interpolation, maxSeconds, pastSongEnd}, sink);
  out.frames = summary.frames;
  out.durationMs = summary.durationMs;
  return out;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo, std::uint32_t rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  WavWriter wav(f, rate);
  const bool written = wav.Write(stereo.data(), static_cast<std::uint32_t>(stereo.size() / 2));
  return wav.Close() && written;
}

void WriteTimelineRow(std::FILE* file, const RowStart& row) {
  std::fprintf(file, "%d %d %.3f\n", row.order, row.row, row.ms);
}

void WriteTimelineEnd(std::FILE* file, double durationMs) { std::fprintf(file, "# duration_ms %.3f\n", durationMs); }

bool WriteTimeline(const std::string& path, const Rendering& r) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const RowStart& row : r.rows) WriteTimelineRow(f, row);
  WriteTimelineEnd(f, r.durationMs);
  return std::fclose(f) == 0;
}
