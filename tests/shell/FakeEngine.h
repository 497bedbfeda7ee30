// A scripted stand-in for the music engine: records the calls, answers as told.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FakeEngineScript {
  std::uint32_t version = 0x00070000;
  // Init succeeds for these (device, rate, flags); anything else fails.
  std::vector<std::string> acceptedInits = {"-1,44100,0"};
  int positionScalerResult = 1;
  int panSepResult = 1;
  std::uint32_t volume = 100;
};

extern FakeEngineScript fakeEngine;
extern std::vector<std::string> fakeEngineCalls;
void ResetFakeEngine();
