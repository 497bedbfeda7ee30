// The engine's one process-wide state: the loaded module, its player, the
// master volume and the record of which row is heard when. Every entry point
// takes the engine lock, so the window thread, the demo worker and the output
// thread may all call in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Output side: renders `frames` stereo frames at the master volume into
// `stereo16` (silence while stopped) and moves the output stream on.
void EngineRender(std::int16_t* stereo16, std::uint32_t frames);

struct EngineSettings {
  std::uint32_t rate = 44100;
};

bool EngineIsInitialised();
void EngineMarkInitialised(const EngineSettings& settings);
bool EngineLoad(const std::uint8_t* data, std::size_t size);
// Why the last load was refused; empty after a good load.
std::string EngineLastLoadError();
void EngineUnload();
bool EngineSetScaler(std::uint32_t scale);
bool EngineSetPanSeparation(std::uint32_t percent);
std::uint32_t EngineVolume();
bool EngineSetVolume(std::uint32_t volume);
bool EnginePlay(std::uint32_t position, int flags, bool reset);
// The order | row << 16 being heard now; all ones without a module.
std::uint32_t EngineHeardPosition(std::uint64_t heardFrames);
// The output frame at which the last play began: what the engine says of
// the frames before it (a row stopped on, an earlier pass) is not a row
// start heard since.
std::uint64_t EnginePlayStartFrame();
bool EngineStop(std::uint64_t heardFrames);
// Back to the start values: no module, not initialised.
void EngineReset();
