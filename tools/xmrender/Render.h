// Renders a whole song offline: the audio and the time at which each row starts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "music/Mixer.h"
#include "music/XmModule.h"

struct RowStart {
  int order = 0;
  int row = 0;
  double ms = 0;
};

// Where a rendering goes, as it is made: each row start, and each tick's audio.
class RenderSink {
 public:
  virtual ~RenderSink() = default;
  virtual void Row(const RowStart& row) { (void)row; }
  // Interleaved stereo, clamped to 16 bits. Returning false stops the rendering.
  virtual bool Audio(const std::int16_t* stereo, std::uint32_t frames) {
    (void)stereo;
    (void)frames;
    return true;
  }
};

struct RenderSettings {
  std::uint32_t rate = 44100;
  engine::Interpolation interpolation = engine::Interpolation::kCubic;
  double maxSeconds = 3600;  // stops a song whose end the player cannot see
  bool pastSongEnd = false;  // plays on where the song starts over, as the tracker does, up to maxSeconds
};

struct RenderSummary {
  std::uint64_t frames = 0;
  double durationMs = 0;
  std::uint64_t rows = 0;
  bool songEnded = false;   // false: stopped by maxSeconds or by the sink
  bool sinkFailed = false;
};

// Plays from order 0 until the song ends: past the last order, or back at a
// row already played in the same pattern-loop state. Memory stays the same
// whatever the song's length.
RenderSummary RenderSongTo(const engine::Module& module, const RenderSettings& settings, RenderSink& sink);

// The same, kept in memory: for tests and short modules.
struct Rendering {
  std::vector<std::int16_t> stereo;  // interleaved left, right
  std::vector<RowStart> rows;
  double durationMs = 0;
  std::uint64_t frames = 0;
};
Rendering RenderSong(const engine::Module& module, std::uint32_t rate, engine::Interpolation interpolation,
                     bool keepAudio = true, double maxSeconds = 3600, bool pastSongEnd = false);

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo, std::uint32_t rate);

// The row timeline as text: "order row milliseconds" per row start, then a
// closing "# duration_ms" line.
void WriteTimelineRow(std::FILE* file, const RowStart& row);
void WriteTimelineEnd(std::FILE* file, double durationMs);
bool WriteTimeline(const std::string& path, const Rendering& r);
