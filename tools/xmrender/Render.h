// Renders a whole song offline: the audio and the time at which each row starts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "music/Mixer.h"
#include "music/XmModule.h"

struct RowStart {
  int order = 0;
  int row = 0;
  double ms = 0;
};

struct Rendering {
  std::vector<std::int16_t> stereo;  // interleaved left, right
  std::vector<RowStart> rows;
  double durationMs = 0;
  std::uint64_t frames = 0;
};

// Plays from order 0 until the song ends: past the last order, or a jump back
// to an order already played. `maxSeconds` stops a song that never ends.
Rendering RenderSong(const engine::Module& module, std::uint32_t rate, engine::Interpolation interpolation,
                     bool keepAudio = true, double maxSeconds = 3600);

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& stereo, std::uint32_t rate);
bool WriteTimeline(const std::string& path, const Rendering& r);
