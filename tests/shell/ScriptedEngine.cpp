/*
 * Defines the engine entry points as functions that append each call as a line of text to
 * scriptedEngineCalls and answer from the scriptedEngine answers, so tests can compare the whole
 * call sequence as strings. ResetScriptedEngine restores the default answers and empties the
 * record, and is run before each case.
 */
#include "tests/shell/ScriptedEngine.h"

#include <algorithm>

#include "music/Bassmod.h"

ScriptedEngineAnswers scriptedEngine;
std::vector<std::string> scriptedEngineCalls;

void ResetScriptedEngine() {
  scriptedEngine = ScriptedEngineAnswers{};
  scriptedEngineCalls.clear();
}

namespace {
// Hands back its result unchanged, so each entry point can record the call and answer in one
// expression.
int Record(const std::string& call, int result) {
  scriptedEngineCalls.push_back(call);
  return result;
}
}  // namespace

// The comma operator records the call first, then yields the scripted version as the result.
std::uint32_t BASSMOD_GetVersion() { return Record("GetVersion", 0), scriptedEngine.version; }
int BASSMOD_Init(int device, std::uint32_t rate, std::uint32_t flags) {
  const std::string args = std::to_string(device) + "," + std::to_string(rate) + "," + std::to_string(flags);
  const auto& ok = scriptedEngine.acceptedInits;
  // Init succeeds only when the formatted "device,rate,flags" text equals an accepted entry
  // exactly: device -1, rate 44100 and flags 0 give "-1,44100,0".
  return Record("Init " + args, std::find(ok.begin(), ok.end(), args) != ok.end() ? 1 : 0);
}
int BASSMOD_MusicLoad(int mem, const void*, std::uint32_t offset, std::uint32_t length, std::uint32_t flags) {
  return Record("MusicLoad " + std::to_string(mem) + "," + std::to_string(offset) + "," + std::to_string(length) + "," +
                    std::to_string(flags),
                1);
}
int BASSMOD_MusicSetPositionScaler(std::uint32_t scale) {
  return Record("MusicSetPositionScaler " + std::to_string(scale), scriptedEngine.positionScalerResult);
}
int BASSMOD_MusicSetPanSep(std::uint32_t pan) {
  return Record("MusicSetPanSep " + std::to_string(pan), scriptedEngine.panSepResult);
}
std::uint32_t BASSMOD_GetVolume() { return Record("GetVolume", 0), scriptedEngine.volume; }
int BASSMOD_SetVolume(std::uint32_t volume) { return Record("SetVolume " + std::to_string(volume), 1); }
int BASSMOD_MusicPlayEx(std::uint32_t, int, int) { return Record("MusicPlayEx", 1); }
// Record is given 0, so the position answered is always 0.
std::uint32_t BASSMOD_MusicGetPosition() { return static_cast<std::uint32_t>(Record("MusicGetPosition", 0)); }
int BASSMOD_MusicStop() { return Record("MusicStop", 1); }
void BASSMOD_MusicFree() { Record("MusicFree", 0); }
void BASSMOD_Free() { Record("Free", 0); }
