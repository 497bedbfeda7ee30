// The engine calls against the real Windows output: the demo's device chain,
// the silent device keeping real time, pause and resume.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "music/Bassmod.h"
#include "shell/MusicStartup.h"
#include "tests/support/FatalErrorTrap.h"

namespace {

// A module built by hand (the XM writer is a host tool): 2 channels, speed 1,
// tempo 125 (20 ms a row), one empty stored pattern of 64 rows, played twice.
std::vector<std::uint8_t> EmptySong() {
  std::vector<std::uint8_t> b(60 + 276 + 9, 0);
  const char sig[] = "Extended Module: ";
  for (int i = 0; i < 17; ++i) b[static_cast<size_t>(i)] = static_cast<std::uint8_t>(sig[i]);
  b[37] = 0x1A;
  b[58] = 0x04; b[59] = 0x01;  // version 1.04
  b[60] = 0x14; b[61] = 0x01;  // header size 276
  b[64] = 2;                   // song length
  b[68] = 2;                   // channels
  b[70] = 1;                   // patterns
  b[74] = 1;                   // flags: linear
  b[76] = 1;                   // speed
  b[78] = 125;                 // tempo
  const size_t p = 60 + 276;
  b[p] = 9;                    // pattern header length
  b[p + 5] = 64;               // rows; packed size 0: empty
  return b;
}

std::uint32_t Row(std::uint32_t position) { return position >> 16; }

class WindowsOutput : public ::testing::Test {
 protected:
  void SetUp() override { BASSMOD_Free(); }
  void TearDown() override { BASSMOD_Free(); }
};

// The demo's own start-up against the real output: with music on it walks its
// device chain, with music off it goes to the silent device; either way the
// module then plays in real time. A chain that ends on no working device
// would end the run here through FatalError.
TEST_F(WindowsOutput, TheDemosStartUpEndsOnADeviceThatPlays) {
  for (std::uint32_t musicEnabled : {1u, 0u}) {
    SCOPED_TRACE(testing::Message() << "music " << (musicEnabled ? "on" : "off"));
    BASSMOD_Free();
    const auto song = EmptySong();
    FatalErrorTrap trap;
    std::uint32_t volume = 0;
    try {
      volume = OpenMusicEngine(musicEnabled, song.data());
    } catch (const FatalErrorRaised& e) {
      FAIL() << "the start-up gave up: " << e.text;
    }
    EXPECT_EQ(volume, 100u);
    ASSERT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const std::uint32_t row = Row(BASSMOD_MusicGetPosition());
    EXPECT_GE(row, 10u);
    EXPECT_LE(row, 30u);
  }
}

TEST_F(WindowsOutput, SilentDeviceKeepsRealTimeAndResumesWhereItStopped) {
  ASSERT_EQ(BASSMOD_Init(-2, 44100, 0), 1);
  const auto song = EmptySong();
  ASSERT_EQ(BASSMOD_MusicLoad(1, song.data(), 0, static_cast<std::uint32_t>(song.size()), 0), 1);
  ASSERT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::uint32_t saved = BASSMOD_MusicGetPosition();
  const double elapsedRows =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 20.0;
  EXPECT_NEAR(static_cast<double>(Row(saved)), elapsedRows, 4.0);
  ASSERT_EQ(BASSMOD_MusicStop(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(BASSMOD_MusicGetPosition(), saved) << "a stopped song stays where it stopped";
  ASSERT_EQ(BASSMOD_MusicPlayEx(saved, -1, 0), 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), saved);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::uint32_t later = BASSMOD_MusicGetPosition();
  EXPECT_GE(Row(later), Row(saved) + 5);
  EXPECT_LE(Row(later), Row(saved) + 15);
  EXPECT_EQ(BASSMOD_SetVolume(0), 1);
  EXPECT_EQ(BASSMOD_GetVolume(), 0u);
}

}  // namespace
