#include "shell/MusicStartup.h"

#include <span>

#include "music/Bassmod.h"
#include "shell/FatalError.h"

namespace {

// Best format first; a run with music on that finds no device that takes any
// of them still runs, silently, on the silent device (last row).
constexpr EngineOutputAttempt kMusicOnChain[] = {
    {kBassmodDefaultDevice, 44100, 0},
    {kBassmodDefaultDevice, 22050, 0},
    {kBassmodDefaultDevice, 44100, kBassmodInitMono},
    {kBassmodDefaultDevice, 22050, kBassmodInitMono},
    {kBassmodDefaultDevice, 44100, kBassmodInit8Bits},
    {kBassmodDefaultDevice, 22050, kBassmodInit8Bits},
    {kBassmodDefaultDevice, 44100, kBassmodInit8Bits | kBassmodInitMono},
    {kBassmodDefaultDevice, 22050, kBassmodInit8Bits | kBassmodInitMono},
    {kBassmodSilentDevice, 44100, 0},
};
constexpr EngineOutputAttempt kMusicOffChain[] = {
    {kBassmodSilentDevice, 44100, 0},
};

bool OpenEngineOutput(std::span<const EngineOutputAttempt> chain) {
  for (const EngineOutputAttempt& attempt : chain) {
    if (BASSMOD_Init(attempt.device, attempt.rate, attempt.flags) != 0) return true;
  }
  return false;
}

}  // namespace

std::uint32_t OpenMusicEngine(std::uint32_t musicEnabled, const void* module) {
  if (BASSMOD_GetVersion() != kBassmodVersion) FatalError("Wrong Bassmod version");
  const bool opened = musicEnabled == 1 ? OpenEngineOutput(kMusicOnChain) : OpenEngineOutput(kMusicOffChain);
  if (!opened) FatalError("Error initializing Bassmod");
  BASSMOD_MusicLoad(1, module, 0, 0, 0);   // a module that does not load plays nothing; not reported
  if (BASSMOD_MusicSetPositionScaler(kDemoPositionScaler) == 0) FatalError("MusicSetPositionScaler failed");
  if (BASSMOD_MusicSetPanSep(kDemoPanSeparation) == 0) FatalError("MusicSetPanSep failed");
  const std::uint32_t volume = BASSMOD_GetVolume();
  if (volume == 0) FatalError("GetVolume failed");
  return volume;
}
