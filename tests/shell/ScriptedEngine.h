// A scripted stand-in for the music engine: records the calls, answers as told.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptedEngineAnswers {
  std::uint32_t version = 0x00070000;
  // Init succeeds for these (device, rate, flags); anything else fails.
  std::vector<std::string> acceptedInits = {"-1,44100,0"};
  int positionScalerResult = 1;
  int panSepResult = 1;
  std::uint32_t volume = 100;
};

extern ScriptedEngineAnswers scriptedEngine;
extern std::vector<std::string> scriptedEngineCalls;
void ResetScriptedEngine();
