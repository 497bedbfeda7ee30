// The demo's song as the sound test expects to hear it, rendered by the
// demo's engine as its sound output pulls it (44.1 kHz, 16-bit stereo, the
// demo's pan separation, full volume, one output buffer at a time): the sound
// into FILE as raw frames, and on standard output the frame at which each row
// starts, "row ORDER ROW FRAME", then "end FRAME" where the song ends.
//   e2e_song_reference FILE BUFFER_FRAMES
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/AssetBank.h"
#include "music/Engine.h"
#include "music/XmLoader.h"
#include "music/XmPlayer.h"
#include "shell/MusicStartup.h"

namespace {
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kChunkFrames = 512;
constexpr std::uint64_t kMaxFrames = 900ull * kRate;

void PrintRow(void* player, int order, int row) {
  std::printf("row %d %d %llu\n", order, row,
              static_cast<unsigned long long>(static_cast<const engine::Player*>(player)->framesRendered()));
}

// Where each row starts: the song's timing, whatever the chunks.
std::uint64_t PrintRows(const engine::Module& module) {
  engine::Player player;
  player.Start(&module, kRate);
  player.SetRowHook(PrintRow, &player);
  std::vector<std::int32_t> mix(2 * kChunkFrames);
  while (!player.songEnded() && player.framesRendered() < kMaxFrames) player.Render(mix.data(), kChunkFrames);
  std::printf("end %llu\n", static_cast<unsigned long long>(player.framesRendered()));
  return player.framesRendered();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto bufferFrames = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  engine::Module module;
  if (bufferFrames == 0 || !engine::LoadModule(MusicModule, MusicModuleSize, module).ok) return 1;
  const std::uint64_t songFrames = PrintRows(module);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  EngineMarkInitialised(EngineSettings{kRate});
  if (!EngineLoad(MusicModule, MusicModuleSize) || !EngineSetPanSeparation(kDemoPanSeparation) ||
      !EnginePlay(0, 1, true)) {
    return 1;
  }
  std::vector<std::int16_t> buffer(2 * static_cast<std::size_t>(bufferFrames));
  for (std::uint64_t done = 0; done < songFrames; done += bufferFrames) {
    EngineRender(buffer.data(), bufferFrames);
    std::fwrite(buffer.data(), sizeof buffer[0], buffer.size(), out);
  }
  std::fclose(out);
  return 0;
}
