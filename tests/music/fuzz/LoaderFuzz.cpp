// Fuzz target: any bytes through the loader, and whatever loads through a
// short stretch of the replayer and mixer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/XmLoader.h"
#include "music/XmPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto module = std::make_unique<engine::Module>();
  if (!engine::LoadModule(data, size, *module).ok) return 0;
  auto player = std::make_unique<engine::Player>();
  player->Start(module.get(), 8000);
  std::vector<std::int32_t> mix(2 * 4096);
  for (int tick = 0; tick < 300 && !player->songEnded(); ++tick) {
    const std::uint32_t frames = player->RunTick();
    player->mixer().Mix(mix.data(), frames < 4096 ? frames : 4096);
  }
  return 0;
}
