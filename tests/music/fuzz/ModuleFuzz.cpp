// Fuzz target: any bytes through the loader, and whatever loads played by the
// replayer and mixer to the song's end (or a cap far past where most songs
// repeat), then resumed from its last order as the engine's resume does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/XmLoader.h"
#include "music/XmPlayer.h"

namespace {

constexpr int kMaxTicks = 3000;         // a minute of a song at the usual speed
constexpr int kTicksAfterResume = 100;
constexpr std::uint32_t kRate = 8000;  // low: the replayer is the point, not the mixing

void Play(engine::Player& player, int ticks, std::vector<std::int32_t>& mix) {
  for (int tick = 0; tick < ticks && !player.songEnded(); ++tick) {
    const std::uint32_t frames = player.RunTick();
    mix.assign(2 * static_cast<std::size_t>(frames), 0);
    player.Mix(mix.data(), frames);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto module = std::make_unique<engine::Module>();
  if (!engine::LoadModule(data, size, *module).ok) return 0;
  auto player = std::make_unique<engine::Player>();
  player->Start(module.get(), kRate);
  // The interpolations read different neighbours: let the input choose one.
  const engine::Interpolation modes[] = {engine::Interpolation::kNone, engine::Interpolation::kLinear,
                                         engine::Interpolation::kCubic};
  player->SetInterpolation(modes[size % 3]);
  std::vector<std::int32_t> mix;
  Play(*player, kMaxTicks, mix);
  if (player->SetPosition(module->songLength - 1, 0, false)) Play(*player, kTicksAfterResume, mix);
  return 0;
}
