// The browser's sound output: the page pulls the engine's frames in chunks
// and schedules them back to back on its Web Audio clock; it knows which of
// the scheduled frames the listener hears now (the audio clock less the
// output's latency). Device -2, the silent device, opens no sound at all:
// the page renders the same stream on its own clock and drops it, so the
// song still moves in real time.
#include <emscripten.h>

#include "music/Bassmod.h"
#include "music/Engine.h"
#include "music/Output.h"

// The page's side (web/page-bridge.js).
extern "C" {
int pomeliraAudioOpen(std::uint32_t rate, int silent);
void pomeliraAudioClose();
double pomeliraAudioHeardFrames();
}

namespace {
// One chunk of the page's schedule; the page asks for at most this many.
constexpr std::uint32_t kMaxChunkFrames = 4096;
std::int16_t chunk[2 * kMaxChunkFrames];
}  // namespace

bool OutputOpen(int device, std::uint32_t rate, std::uint32_t flags) {
  // Web Audio mixes in float stereo: the reduced formats have nothing to gain.
  if (flags != 0) return false;
  return pomeliraAudioOpen(rate, device == kBassmodSilentDevice ? 1 : 0) != 0;
}

void OutputClose() { pomeliraAudioClose(); }

std::uint64_t OutputHeardFrames() {
  const double heard = pomeliraAudioHeardFrames();
  return heard > 0 ? static_cast<std::uint64_t>(heard) : 0;
}

// Renders the next `frames` stereo frames of the stream for the page.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* pomeliraRenderAudio(std::uint32_t frames) {
  EngineRender(chunk, frames < kMaxChunkFrames ? frames : kMaxChunkFrames);
  return chunk;
}
