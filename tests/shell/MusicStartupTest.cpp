/*
 * Drives OpenMusicEngine against the scripted engine and compares the exact engine calls it makes:
 * the version check, the Init attempts over devices, rates and flags, then the module setup and
 * the volume read that becomes its result. SetUp clears the recorded calls and restores the
 * default answers. The FatalErrorTrap member turns each fatal refusal into a thrown
 * FatalErrorRaised, so one test can walk a whole table of failures.
 */
#include <gtest/gtest.h>

#include "shell/MusicStartup.h"
#include "tests/shell/ScriptedEngine.h"
#include "tests/support/FatalErrorTrap.h"

namespace {

const char kModule[] = "module";

// Keeps only the arguments of Init calls: rfind at position 0 matches only a leading "Init ", and
// substr(5) drops it, so "Init -1,44100,0" gives "-1,44100,0".
std::vector<std::string> InitCalls() {
  std::vector<std::string> inits;
  for (const auto& call : scriptedEngineCalls)
    if (call.rfind("Init ", 0) == 0) inits.push_back(call.substr(5));
  return inits;
}

class MusicStartupTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScriptedEngine(); }
  FatalErrorTrap trap;
};

TEST_F(MusicStartupTest, MusicOnOpensTheDefaultDeviceAndSetsTheModuleUp) {
  // 100 is the scripted engine's default volume, which OpenMusicEngine returns as its result.
  EXPECT_EQ(OpenMusicEngine(1, kModule), 100u);
  const std::vector<std::string> expected = {"GetVersion",       "Init -1,44100,0",          "MusicLoad 1,0,0,0",
                                             "MusicSetPositionScaler 1", "MusicSetPanSep 40", "GetVolume"};
  EXPECT_EQ(scriptedEngineCalls, expected);
}

TEST_F(MusicStartupTest, MusicOnWalksTheFormatChainDownToTheSilentDevice) {
  scriptedEngine.acceptedInits = {"-2,44100,0"};
  EXPECT_EQ(OpenMusicEngine(1, kModule), 100u);
  // With only device -2 accepted, every device -1 combination is tried first, nine attempts in
  // all: for each flags value in the order 0, 2, 1, 3, rate 44100 comes before 22050.
  const std::vector<std::string> expected = {"-1,44100,0", "-1,22050,0", "-1,44100,2", "-1,22050,2", "-1,44100,1",
                                             "-1,22050,1", "-1,44100,3", "-1,22050,3", "-2,44100,0"};
  EXPECT_EQ(InitCalls(), expected);
}

TEST_F(MusicStartupTest, MusicOnStopsAtTheFirstFormatTheDeviceTakes) {
  scriptedEngine.acceptedInits = {"-1,22050,2", "-1,44100,1"};
  OpenMusicEngine(1, kModule);
  EXPECT_EQ(InitCalls().back(), "-1,22050,2");
  // "-1,22050,2" is the fourth attempt in that order, so "-1,44100,1", though also accepted, is
  // never reached.
  EXPECT_EQ(InitCalls().size(), 4u);
}

TEST_F(MusicStartupTest, MusicOffOpensOnlyTheSilentDevice) {
  scriptedEngine.acceptedInits = {"-1,44100,0", "-2,44100,0"};
  OpenMusicEngine(0, kModule);
  EXPECT_EQ(InitCalls(), std::vector<std::string>{"-2,44100,0"});
}

struct FailureCase {
  const char* name;
  void (*arrange)();
  std::uint32_t musicEnabled;
  const char* text;
};

const FailureCase kFailures[] = {
    {"wrong version", [] { scriptedEngine.version = 0x00060000; }, 1, "Wrong Bassmod version"},
    {"wrong version, music off", [] { scriptedEngine.version = 0x00070001; }, 0, "Wrong Bassmod version"},
    {"no device at all", [] { scriptedEngine.acceptedInits.clear(); }, 1, "Error initializing Bassmod"},
    {"silent device refused", [] { scriptedEngine.acceptedInits = {"-1,44100,0"}; }, 0, "Error initializing Bassmod"},
    {"scaler refused", [] { scriptedEngine.positionScalerResult = 0; }, 1, "MusicSetPositionScaler failed"},
    {"pan separation refused", [] { scriptedEngine.panSepResult = 0; }, 1, "MusicSetPanSep failed"},
    {"volume reads 0", [] { scriptedEngine.volume = 0; }, 1, "GetVolume failed"},
};

TEST_F(MusicStartupTest, EveryRefusalEndsTheRunWithItsText) {
  for (const FailureCase& failure : kFailures) {
    // SetUp runs once for the whole table, so each case resets the answers and the record itself
    // before arranging its refusal.
    ResetScriptedEngine();
    failure.arrange();
    try {
      OpenMusicEngine(failure.musicEnabled, kModule);
      ADD_FAILURE() << failure.name << ": no fatal error";
    } catch (const FatalErrorRaised& raised) {
      EXPECT_EQ(raised.text, failure.text) << failure.name;
    }
  }
}

}  // namespace
