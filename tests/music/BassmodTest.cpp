// The engine calls on the host, with the output driven by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "music/Bassmod.h"
#include "music/Engine.h"
#include "music/host/HostOutput.h"
#include "tests/music/TestModules.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kRowFrames = 882;  // speed 1, tempo 125: 20 ms a row

std::uint32_t Position(int order, int row) {
  return static_cast<std::uint32_t>(order) | static_cast<std::uint32_t>(row) << 16;
}

// Two orders of 8 rows; a square note on row 0 that keeps sounding.
std::vector<uint8_t> SongBytes() {
  xm::Module m = testmod::Blank(2, 8, 1);
  m.orders = {0, 0};
  m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0, 0};
  m.patterns[0].At(0, 1) = {xm::Note("C-4"), 1, 0, 0x08, 0x00};  // hard left
  m.instruments.push_back(testmod::SquareInstrument(true));
  return testmod::Bytes(m);
}

class BassmodCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    BASSMOD_Free();
    HostOutputSetManual(true);
    bytes_ = SongBytes();
    bytes_.resize(bytes_.size() + 64, 0x5A);  // whatever follows the module in memory
  }
  void TearDown() override {
    BASSMOD_Free();
    HostOutputSetManual(false);
  }
  void InitAndLoad() {
    ASSERT_EQ(BASSMOD_Init(-1, kRate, 0), 1);
    ASSERT_EQ(BASSMOD_MusicLoad(1, bytes_.data(), 0, 0, 0), 1);
  }
  std::vector<std::int16_t> Advance(std::uint32_t frames) {
    std::vector<std::int16_t> out(2 * static_cast<size_t>(frames));
    HostOutputAdvance(frames, out.data());
    return out;
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(BassmodCalls, InitValidatesItsArgumentsAndFreeLeavesACleanEngine) {
  EXPECT_EQ(BASSMOD_GetVersion(), 0x00070000u);
  EXPECT_EQ(BASSMOD_Init(0, kRate, 0), 0);
  EXPECT_EQ(BASSMOD_Init(-3, kRate, 0), 0);
  EXPECT_EQ(BASSMOD_Init(-1, 1000, 0), 0);
  EXPECT_EQ(BASSMOD_Init(-1, kRate, 4), 0);
  EXPECT_EQ(BASSMOD_MusicLoad(1, bytes_.data(), 0, 0, 0), 0) << "no load before Init";
  ASSERT_EQ(BASSMOD_Init(-2, 22050, kBassmodInitMono | kBassmodInit8Bits), 1);
  EXPECT_EQ(BASSMOD_Init(-1, kRate, 0), 0) << "already initialised";
  EXPECT_EQ(BASSMOD_GetVolume(), 100u);
  EXPECT_EQ(BASSMOD_SetVolume(101), 0);
  EXPECT_EQ(BASSMOD_SetVolume(40), 1);
  EXPECT_EQ(BASSMOD_GetVolume(), 40u);
  EXPECT_EQ(BASSMOD_MusicSetPositionScaler(0), 0);
  EXPECT_EQ(BASSMOD_MusicSetPositionScaler(1), 1);
  EXPECT_EQ(BASSMOD_MusicSetPanSep(101), 0);
  EXPECT_EQ(BASSMOD_MusicSetPanSep(40), 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), 0xFFFFFFFFu) << "no module";
  EXPECT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 0) << "no module";
  BASSMOD_Free();
  EXPECT_EQ(BASSMOD_GetVolume(), 0xFFFFFFFFu);
  ASSERT_EQ(BASSMOD_Init(-1, kRate, 0), 1);
  EXPECT_EQ(BASSMOD_GetVolume(), 100u);
}

TEST_F(BassmodCalls, LoadRefusesBrokenModulesAndHonoursTheLength) {
  ASSERT_EQ(BASSMOD_Init(-1, kRate, 0), 1);
  const std::uint32_t size = static_cast<std::uint32_t>(bytes_.size() - 64);
  ASSERT_EQ(BASSMOD_MusicLoad(1, bytes_.data(), 0, 0, 0), 1);
  EXPECT_EQ(BASSMOD_MusicLoad(1, bytes_.data(), 0, 100, 0), 0) << "the length ends the data inside the song header";
  EXPECT_NE(EngineLastLoadError().find("truncated"), std::string::npos) << EngineLastLoadError();
  EXPECT_EQ(BASSMOD_MusicGetPosition(), 0xFFFFFFFFu) << "a refused load leaves no module";
  EXPECT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 0);
  Advance(100);
  std::vector<uint8_t> shifted(7, 0);
  shifted.insert(shifted.end(), bytes_.begin(), bytes_.end());
  EXPECT_EQ(BASSMOD_MusicLoad(1, shifted.data(), 7, size, 0), 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(0, 0));
}

TEST_F(BassmodCalls, PositionIsTheRowHeardAndStopResumeKeepIt) {
  InitAndLoad();
  ASSERT_EQ(BASSMOD_MusicPlayEx(Position(0, 0), 1, 1), 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(0, 0));
  Advance(3 * kRowFrames);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(0, 2)) << "the last frame heard is still in row 2";
  Advance(1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(0, 3));
  Advance(6 * kRowFrames);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(1, 1));

  const std::uint32_t saved = BASSMOD_MusicGetPosition();
  const std::int16_t before = Advance(1)[0];
  EXPECT_EQ(BASSMOD_MusicStop(), 1);
  const auto fade = Advance(200);
  EXPECT_NE(fade[0], 0) << "the sound fades out rather than stops dead";
  EXPECT_LE(std::abs(fade[0] - before), std::abs(static_cast<int>(before)) / 8 + 1);
  Advance(5 * kRowFrames);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), saved) << "stopped: no further";
  const auto silence = Advance(100);
  for (std::int16_t s : silence) ASSERT_EQ(s, 0);

  ASSERT_EQ(BASSMOD_MusicPlayEx(saved, kBassmodKeepFlags, 0), 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), saved);
  Advance(kRowFrames + 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(1, 2));
  EXPECT_EQ(BASSMOD_MusicPlayEx(Position(2, 0), 1, 1), 0) << "order past the song";
  EXPECT_EQ(BASSMOD_MusicPlayEx(Position(0, 8), 1, 1), 0) << "row past the pattern";
}

TEST_F(BassmodCalls, VolumeAndPanSeparationShapeTheOutput) {
  InitAndLoad();
  ASSERT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 1);
  Advance(2000);
  auto peak = [](const std::vector<std::int16_t>& v, int side) {
    int p = 0;
    for (size_t i = static_cast<size_t>(side); i < v.size(); i += 2) p = std::max(p, std::abs(static_cast<int>(v[i])));
    return p;
  };
  const auto full = Advance(2000);
  ASSERT_GT(peak(full, 0), 1000);
  EXPECT_GT(peak(full, 0), peak(full, 1)) << "one channel panned hard left";
  ASSERT_EQ(BASSMOD_SetVolume(50), 1);
  Advance(200);
  const auto half = Advance(2000);
  EXPECT_NEAR(peak(half, 0), peak(full, 0) / 2, peak(full, 0) / 50);
  ASSERT_EQ(BASSMOD_SetVolume(0), 1);
  Advance(200);
  EXPECT_EQ(peak(Advance(2000), 0), 0);
  ASSERT_EQ(BASSMOD_SetVolume(100), 1);
  ASSERT_EQ(BASSMOD_MusicSetPanSep(0), 1);
  Advance(kRowFrames);
  const auto mono = Advance(2000);
  EXPECT_EQ(peak(mono, 0), peak(mono, 1)) << "no separation: both sides equal";
}

TEST_F(BassmodCalls, LoudMixesSaturateInsteadOfWrapping) {
  xm::Module m = testmod::Blank(32, 4, 1);
  for (unsigned c = 0; c < 32; ++c) m.patterns[0].At(0, c) = {xm::Note("C-4"), 1, 0, 0, 0};
  xm::Instrument& level = m.instruments.emplace_back();
  level.keymap.fill(0);
  xm::Sample& s = level.samples.emplace_back();
  s.frames.assign(16, 127);  // a constant full level: 32 of them far exceed 16 bits
  s.loop = xm::LoopType::Forward;
  s.loopLength = 16;
  const auto loud = testmod::Bytes(m);
  ASSERT_EQ(BASSMOD_Init(-1, kRate, 0), 1);
  ASSERT_EQ(BASSMOD_MusicLoad(1, loud.data(), 0, static_cast<std::uint32_t>(loud.size()), 0), 1);
  ASSERT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 1);
  Advance(500);
  for (std::int16_t v : Advance(300)) ASSERT_EQ(v, 32767);
}

TEST_F(BassmodCalls, RealTimeOutputAdvancesWhileBothThreadsCall) {
  HostOutputSetManual(false);
  InitAndLoad();
  ASSERT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 1);
  std::atomic<bool> done{false};
  std::thread window([&] {
    while (!done.load()) {
      BASSMOD_SetVolume(50);
      const std::uint32_t p = BASSMOD_MusicGetPosition();
      BASSMOD_MusicStop();
      BASSMOD_MusicPlayEx(p, -1, 0);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  std::uint32_t last = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    last = BASSMOD_MusicGetPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  done.store(true);
  window.join();
  EXPECT_NE(last, 0xFFFFFFFFu);
  done.store(false);
  const std::uint32_t before = BASSMOD_MusicGetPosition();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(BASSMOD_MusicGetPosition(), before) << "the position moves in real time";
}

// The real-time output renders only when asked: a song started after a spell
// in which nobody asked must start at that moment, not when the spell began.
TEST_F(BassmodCalls, RealTimeSongStartsWhenPlayedAfterAQuietSpell) {
  HostOutputSetManual(false);
  InitAndLoad();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // six rows' time
  ASSERT_EQ(BASSMOD_MusicPlayEx(0, 1, 1), 1);
  EXPECT_EQ(BASSMOD_MusicGetPosition(), Position(0, 0));
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::uint32_t position = BASSMOD_MusicGetPosition();
  const double rows = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 20.0;
  EXPECT_EQ(position & 0xFFFFu, 0u);
  // Never ahead of the time since play; behind by at most the output's batch.
  EXPECT_LE(static_cast<double>(position >> 16), rows);
  EXPECT_GE(static_cast<double>(position >> 16), rows - 3.5);
}

}  // namespace
