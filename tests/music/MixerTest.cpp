// What the mixer makes of the replayer's voices: pan law, separation,
// declicking, the exact arithmetic of its ramps, and how it runs through a
// ping-pong loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "music/Mixer.h"
#include "music/XmLoader.h"
#include "music/XmPlayer.h"
#include "tests/music/TestModules.h"

namespace {

// A looped sample of constant level, so that every output frame shows the gains.
xm::Instrument Level() {
  xm::Instrument in;
  in.keymap.fill(0);
  xm::Sample& s = in.samples.emplace_back();
  s.frames.assign(16, 100);
  s.loop = xm::LoopType::Forward;
  s.loopLength = 16;
  return in;
}

class Render {
 public:
  Render(const xm::Module& m, int separation = 100) {
    bytes_ = testmod::Bytes(m);
    EXPECT_TRUE(engine::LoadModule(bytes_.data(), bytes_.size(), module_).ok);
    player_.Start(&module_, 44100);
    player_.SetPanSeparation(separation);
  }
  // Stereo frames from the current point on.
  std::vector<std::int32_t> Frames(std::uint32_t n) {
    std::vector<std::int32_t> out(2 * static_cast<size_t>(n), 0);
    player_.Render(out.data(), n);
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  engine::Module module_;
  engine::Player player_;
};

TEST(Mixer, SquareRootPanLawAndSeparation) {
  struct PanCase {
    int panning, separation;
    double leftOverRight;  // expected ratio; -1 = right silent
  };
  const PanCase cases[] = {
      {128, 100, 1.0},
      {0, 100, -1},
      {64, 100, std::sqrt(192.0 / 64.0)},
      {0, 40, std::sqrt((256.0 - 77) / 77.0)},  // 128 - 128 * 0.4 = 76.8, cut to 77
      {255, 0, 1.0},
  };
  for (const PanCase& c : cases) {
    xm::Module m = testmod::Blank(1, 4);
    m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0x08, static_cast<uint8_t>(c.panning)};
    m.instruments.push_back(Level());
    Render r(m, c.separation);
    const auto f = r.Frames(2000);
    const double left = f[2 * 1500], right = f[2 * 1500 + 1];
    ASSERT_GT(left, 0) << c.panning;
    if (c.leftOverRight < 0) {
      EXPECT_EQ(right, 0) << c.panning;
    } else {
      EXPECT_NEAR(left / right, c.leftOverRight, 0.02) << c.panning << " at " << c.separation;
    }
  }
}

TEST(Mixer, NotesStartAndStopWithoutASteps) {
  xm::Module m = testmod::Blank(1, 4, 1);
  m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0, 0};
  m.patterns[0].At(2, 0) = {0, 0, 0, 0x0C, 0x00};  // volume 0 on row 2
  m.instruments.push_back(Level());
  Render r(m);
  const auto f = r.Frames(3 * 882);
  const std::int32_t steady = f[2 * 800];
  ASSERT_GT(steady, 1000);
  EXPECT_LT(std::abs(f[0]), steady / 10) << "the attack ramps up";
  for (size_t i = 1; i < 882; ++i) {
    ASSERT_LE(std::abs(f[2 * i] - f[2 * (i - 1)]), steady / 8) << "frame " << i;
  }
  EXPECT_GT(f[2 * (2 * 882)], steady / 2) << "the cut fades rather than drops";
  EXPECT_EQ(f[2 * (2 * 882 + 500)], 0) << "and is silent once the 5 ms ramp is over";
}

// A volume envelope that rises from 0 to 62 in one tick: the note starts
// silent on its first tick and glides up across the second, as the tracker
// ramps every change that is not a jump over the whole tick (the FT2
// recording in PatLoop-Infinite fades out the same way where its envelope
// falls to zero). Players that jump there start the note a tick early.
TEST(Mixer, AnEnvelopeStepGlidesOverTheTick) {
  xm::Module m = testmod::Blank(1, 4);
  xm::Instrument in = Level();
  in.volumeEnvelope.enabled = true;
  in.volumeEnvelope.points = {{0, 0}, {1, 62}, {100, 62}};
  m.instruments.push_back(in);
  m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0, 0};
  Render r(m);
  const auto f = r.Frames(3 * 882);
  const double full = f[2 * (2 * 882 + 400)];
  ASSERT_GT(full, 1000);
  EXPECT_EQ(f[2 * 800], 0) << "the first tick is silent";
  const int quarter = 882 + 220, half = 882 + 441, threeQuarters = 882 + 661;
  EXPECT_NEAR(f[2 * quarter] / full, 0.25, 0.03);
  EXPECT_NEAR(f[2 * half] / full, 0.5, 0.03);
  EXPECT_NEAR(f[2 * threeQuarters] / full, 0.75, 0.03);
}

// A voice panned hard to one side changes the gain of that side alone: the
// new level must be heard all the same, on either side.
TEST(Mixer, AOneSidedVoiceHearsItsNewVolume) {
  for (const int side : {0, 1}) {
    xm::Module m = testmod::Blank(1, 4);
    m.instruments.push_back(Level());
    m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0x50, 0x8, static_cast<uint8_t>(side ? 0xFF : 0x00)};
    m.patterns[0].At(1, 0) = {xm::kNoNote, 0, 0, 0xC, 0x20};
    Render r(m);
    const auto f = r.Frames(12 * 882);
    const double full = f[2 * (5 * 882) + side], half = f[2 * (11 * 882) + side];
    ASSERT_GT(full, 1000) << side;
    EXPECT_NEAR(half / full, 0.5, 0.03) << side;
  }
}

// The tracker works a voice's volume out again only on ticks that ask for it.
// A Gxx asks every channel, but those to its left have handed theirs over for
// this tick already: they hear it a tick later if their envelope asks every
// tick, and otherwise not before their volume is next set.
TEST(Mixer, GlobalVolumeReachesAChannelWhenItsVolumeIsWorkedOutAgain) {
  struct Case {
    const char* what;
    unsigned globalChannel;  // where G00 stands on row 1
    bool envelope;
    bool heardThroughRow1Tick0, heardThroughRow1Tick1, heardAfterC40OnRow2;
  };
  const Case cases[] = {
      {"G00 on the channel itself", 0, false, false, false, false},
      {"G00 to the right, with a volume envelope", 1, true, true, false, false},
      {"G00 to the right, no envelope", 1, false, true, true, false},
  };
  for (const Case& c : cases) {
    xm::Module m = testmod::Blank(2, 4);
    m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0, 0};
    m.patterns[0].At(1, c.globalChannel) = {0, 0, 0, 0x10, 0x00};
    m.patterns[0].At(2, 0) = {0, 0, 0, 0x0C, 0x40};
    xm::Instrument in = Level();
    in.volumeEnvelope.enabled = c.envelope;
    in.volumeEnvelope.points = {{0, 64}, {100, 64}};
    m.instruments.push_back(in);
    Render r(m);
    const auto f = r.Frames(14 * 882);
    const auto heard = [&](int frame) { return f[static_cast<std::size_t>(2 * frame)] > f[2 * 800] / 2; };
    ASSERT_GT(f[2 * 800], 1000) << c.what;
    EXPECT_EQ(heard(6 * 882 + 870), c.heardThroughRow1Tick0) << c.what;
    EXPECT_EQ(heard(8 * 882 - 1), c.heardThroughRow1Tick1) << c.what;
    EXPECT_EQ(heard(12 * 882 + 870), c.heardAfterC40OnRow2) << c.what;
  }
}

TEST(Mixer, PingPongLoopCyclesInTwiceItsLength) {
  // Guard frames around four frames 10..40; one frame a step, no interpolation.
  std::vector<std::int16_t> pcm = {0, 0, 10, 20, 30, 40, 0, 0, 0, 0};
  engine::Sample s;
  s.length = 4;
  s.loopLength = 4;
  s.loop = engine::LoopType::kPingPong;
  s.dataOffset = engine::kGuardFramesBefore;
  engine::Mixer mixer;
  mixer.Reset(44100);
  mixer.SetInterpolation(engine::Interpolation::kNone);
  mixer.Trigger(0, pcm.data(), s, 0);
  mixer.Update(0, 44100.0, 1.0f, 1.0f, true, 882);
  std::vector<std::int32_t> out(2 * 1000, 0);
  mixer.Mix(out.data(), 1000);
  const int expected[] = {10, 20, 30, 40, 40, 30, 20, 10};
  for (int f = 600; f < 1000; ++f) EXPECT_EQ(out[2 * f], expected[f % 8]) << "frame " << f;
}

// A declicking ramp adds sample * gain >> 24 on every frame, the gain
// stepping in Q24 from the ramp's start: the same bits however the mixer
// groups the frames, at full-scale samples, with negative gains and with
// gains too large for any shortcut. One frame a step, so every kind of
// interpolation reads the sample's own values.
TEST(Mixer, RampsAddExactQ24Products) {
  constexpr std::uint32_t kRate = 22050, kRampFrames = kRate / 200, kFrames = 200;
  const std::int16_t pattern[] = {-32768, 32767, -1, 0, 1, 12345, -23456, 32767, -32768, -32768, 7};
  std::vector<std::int16_t> pcm(engine::kGuardFramesBefore + kFrames + 8, 0);
  for (std::uint32_t f = 0; f < kFrames; ++f) pcm[engine::kGuardFramesBefore + f] = pattern[f % std::size(pattern)];
  engine::Sample s;
  s.length = kFrames;
  s.loopLength = kFrames;
  s.loop = engine::LoopType::kForward;
  s.dataOffset = engine::kGuardFramesBefore;
  const float gains[][2] = {{1.0f, 0.25f}, {-1.0f, 0.5f}, {63.9f, -63.9f}, {64.5f, -100.0f}};
  for (const auto kind :
       {engine::Interpolation::kNone, engine::Interpolation::kLinear, engine::Interpolation::kCubic}) {
    for (const auto& g : gains) {
      engine::Mixer mixer;
      mixer.Reset(kRate);
      mixer.SetInterpolation(kind);
      mixer.Trigger(0, pcm.data(), s, 0);
      mixer.Update(0, kRate, g[0], g[1], true, 0);
      std::vector<std::int32_t> out(2 * kRampFrames, 0);
      mixer.Mix(out.data(), kRampFrames);
      for (int side = 0; side < 2; ++side) {
        const auto ramp = static_cast<std::int64_t>(g[side] / static_cast<float>(kRampFrames) * 16777216.0);
        for (std::uint32_t f = 0; f < kRampFrames; ++f) {
          const std::int64_t sample = pattern[f % std::size(pattern)];
          ASSERT_EQ(out[2 * f + side], static_cast<std::int32_t>((sample * ramp * (f + 1)) >> 24))
              << "gain " << g[side] << ", frame " << f << ", interpolation " << static_cast<int>(kind);
        }
      }
    }
  }
}

// Held gains: the mixer's wide loops and its frame-by-frame loop give the
// same bits, so a voice mixed in one call equals one mixed in calls too
// short for the wide loops. Full-scale noise, steps below and above one
// frame, forward and backward through a ping-pong loop.
TEST(Mixer, HeldMixingIsTheSameInAnyGrouping) {
  constexpr std::uint32_t kFrames = 1000, kMixed = 3000;
  std::vector<std::int16_t> pcm(engine::kGuardFramesBefore + kFrames + engine::kGuardFramesAfter, 0);
  std::uint32_t noise = 12345;
  for (std::uint32_t f = 0; f < kFrames; ++f) {
    noise = noise * 1664525u + 1013904223u;
    pcm[engine::kGuardFramesBefore + f] = static_cast<std::int16_t>(noise >> 16);
  }
  engine::Sample s;
  s.length = kFrames;
  s.loopStart = 100;
  s.loopLength = 700;
  s.loop = engine::LoopType::kPingPong;
  s.dataOffset = engine::kGuardFramesBefore;
  const std::uint32_t pieces[] = {1, 2, 3, 5, 7, 13};
  for (const auto kind : {engine::Interpolation::kLinear, engine::Interpolation::kCubic}) {
    for (const double frequency : {12345.6, 44100.0 * 3.7}) {
      engine::Mixer whole, pieced;
      std::vector<std::int32_t> a(2 * kMixed, 0), b(2 * kMixed, 0);
      for (engine::Mixer* m : {&whole, &pieced}) {
        m->Reset(44100);
        m->SetInterpolation(kind);
        m->Trigger(0, pcm.data(), s, 0);
        m->Update(0, frequency, 0.9f, 0.35f, true, 882);
        m->Mix(a.data(), 441);  // past the declicking ramp, which a grouping may round otherwise
      }
      std::fill(a.begin(), a.end(), 0);
      whole.Mix(a.data(), kMixed);
      for (std::uint32_t done = 0, k = 0; done < kMixed; ++k) {
        const std::uint32_t n = std::min(pieces[k % std::size(pieces)], kMixed - done);
        pieced.Mix(b.data() + 2 * done, n);
        done += n;
      }
      for (std::uint32_t i = 0; i < 2 * kMixed; ++i) {
        ASSERT_EQ(a[i], b[i]) << "sample " << i << ", interpolation " << static_cast<int>(kind) << ", " << frequency
                              << " Hz";
      }
    }
  }
}

}  // namespace
