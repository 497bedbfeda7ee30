// Channel effects of the replayer, checked on the channel state tick by tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "music/XmLoader.h"
#include "music/XmPlayer.h"
#include "tests/music/TestModules.h"

namespace {

class Replayer {
 public:
  explicit Replayer(const xm::Module& m) {
    bytes_ = testmod::Bytes(m);
    EXPECT_TRUE(engine::LoadModule(bytes_.data(), bytes_.size(), module_).ok);
    player_.Start(&module_, 44100);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) player_.RunTick();
  }
  const engine::ChannelState& channel(int c = 0) const { return player_.channel(c); }
  engine::Player& player() { return player_; }

 private:
  std::vector<uint8_t> bytes_;
  engine::Module module_;
  engine::Player player_;
};

// Row 0 plays C-4 of instrument 1 at volume 32; row 1 carries the effect under test.
xm::Module NoteThen(xm::Cell effectRow, xm::Instrument instrument = testmod::SquareInstrument()) {
  xm::Module m = testmod::Blank(1, 4);
  m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0x30, 0, 0};
  m.patterns[0].At(1, 0) = effectRow;
  m.instruments.push_back(instrument);
  return m;
}

struct VolumeCase {
  const char* what;
  xm::Cell cell;
  int ticksIntoRow;  // ticks run on row 1 (speed 6)
  int volume;
};

TEST(ReplayerEffects, VolumeEffects) {
  const VolumeCase cases[] = {
      {"slide down A02 over a row", {0, 0, 0, 0x0A, 0x02}, 6, 32 - 2 * 5},
      {"slide up A20 stops at 64", {0, 0, 0, 0x0A, 0xF0}, 6, 64},
      {"set volume C10", {0, 0, 0, 0x0C, 0x10}, 1, 16},
      {"set volume C7F clamps", {0, 0, 0, 0x0C, 0x7F}, 1, 64},
      {"volume column set", {0, 0, 0x15, 0, 0}, 1, 5},
      {"volume column slide down", {0, 0, 0x62, 0, 0}, 6, 32 - 2 * 5},
      {"volume column fine up", {0, 0, 0x93, 0, 0}, 1, 35},
      {"fine up EA3 on tick 0 only", {0, 0, 0, 0x0E, 0xA3}, 6, 35},
      {"fine down EB4", {0, 0, 0, 0x0E, 0xB4}, 6, 28},
      {"note cut EC2 at tick 2", {0, 0, 0, 0x0E, 0xC2}, 2, 32},
      {"note cut EC2 after tick 2", {0, 0, 0, 0x0E, 0xC2}, 3, 0},
      {"key off without envelope", {xm::kKeyOff, 0, 0, 0, 0}, 1, 0},
      {"key off with an instrument number sounds on", {xm::kKeyOff, 1, 0, 0, 0}, 1, 64},
      {"K02 key off at tick 2", {0, 0, 0, 0x14, 0x02}, 3, 0},
      {"K12 waits for tick 18, past this row's six", {0, 0, 0, 0x14, 0x12}, 5, 32},
      {"a note alone keeps the volume", {xm::Note("D-4"), 0, 0, 0, 0}, 1, 32},
      {"an instrument resets the volume", {0, 1, 0, 0, 0}, 1, 64},
  };
  for (const VolumeCase& c : cases) {
    Replayer r(NoteThen(c.cell));
    r.Ticks(6 + c.ticksIntoRow);
    EXPECT_EQ(r.channel().volume, c.volume) << c.what;
  }
}

TEST(ReplayerEffects, VolumeSlideMemoryIsKept) {
  xm::Module m = NoteThen({0, 0, 0, 0x0A, 0x02});
  m.patterns[0].At(2, 0) = {0, 0, 0, 0x0A, 0x00};
  Replayer r(m);
  r.Ticks(18);
  EXPECT_EQ(r.channel().volume, 32 - 2 * 10);
}

TEST(ReplayerEffects, PitchEffects) {
  const int c4 = 4608;  // linear period of C-4
  struct PitchCase {
    const char* what;
    xm::Cell cell;
    int ticksIntoRow;
    int period;
  };
  const PitchCase cases[] = {
      {"porta up 102 over a row", {0, 0, 0, 0x01, 0x02}, 6, c4 - 5 * 8},
      {"porta down 203", {0, 0, 0, 0x02, 0x03}, 6, c4 + 5 * 12},
      {"fine porta up E12", {0, 0, 0, 0x0E, 0x12}, 1, c4 - 8},
      {"extra fine porta down X23", {0, 0, 0, 0x21, 0x23}, 1, c4 + 3},
      {"tone porta toward D-4 stops there", {xm::Note("D-4"), 0, 0, 0x03, 0xFF}, 6, c4 - 128},
      {"tone porta moves by its speed", {xm::Note("D-4"), 0, 0, 0x03, 0x04}, 3, c4 - 2 * 16},
      {"a new note sets the period", {xm::Note("C-5"), 0, 0, 0, 0}, 1, c4 - 768},
  };
  for (const PitchCase& c : cases) {
    Replayer r(NoteThen(c.cell));
    r.Ticks(6 + c.ticksIntoRow);
    EXPECT_EQ(r.channel().period, c.period) << c.what;
  }
}

// The tracker scales a vibrato's or tremolo's magnitude and only then signs
// it, so the falling half of a cycle mirrors the rising one: a long vibrato
// stays centred on its note (a shift of the signed value bends it one unit
// further down and the note drifts flat against other players' channels).
TEST(ReplayerEffects, VibratoAndTremoloHalvesMirrorEachOther) {
  struct Case {
    const char* what;
    std::uint8_t effect;
    int engine::ChannelState::*bend;
    std::vector<int> expected;  // after each of row 1's ticks 1..5, then row 2's ticks 1..3
  };
  const Case cases[] = {
      {"vibrato 483: sine 0 180 255 180 times 3 / 32", 0x04, &engine::ChannelState::periodDelta,
       {0, 16, 23, 16, 0, -16, -23, -16}},
      {"tremolo 783: sine 0 180 255 180 times 3 / 64", 0x07, &engine::ChannelState::volumeDelta,
       {0, 8, 11, 8, 0, -8, -11, -8}},
  };
  for (const Case& c : cases) {
    xm::Module m = NoteThen({0, 0, 0, c.effect, 0x83});
    m.patterns[0].At(2, 0) = {0, 0, 0, c.effect, 0x00};
    Replayer r(m);
    r.Ticks(7);  // row 0 and row 1's first tick
    std::vector<int> bends;
    for (int tick = 1; tick < 6; ++tick) {
      r.Ticks(1);
      bends.push_back(r.channel().*c.bend);
    }
    r.Ticks(1);  // row 2's first tick leaves the bend alone
    for (int tick = 1; tick < 4; ++tick) {
      r.Ticks(1);
      bends.push_back(r.channel().*c.bend);
    }
    EXPECT_EQ(bends, c.expected) << c.what;
  }
}

struct SoundCase {
  const char* what;
  xm::Cell cell;
  int ticksIntoRow;
  bool sounding;
};

TEST(ReplayerEffects, NotesThatStartLateOrNotAtAll) {
  const SoundCase cases[] = {
      {"note delay ED3 before tick 3", {xm::Note("C-4"), 1, 0, 0x0E, 0xD3}, 3, false},
      {"note delay ED3 from tick 3", {xm::Note("C-4"), 1, 0, 0x0E, 0xD3}, 4, true},
      {"sample offset inside the sample", {xm::Note("C-4"), 1, 0, 0x09, 0x00}, 1, true},
      {"sample offset past the end", {xm::Note("C-4"), 1, 0, 0x09, 0x01}, 1, false},
      {"note above the range", {xm::Note("B-7"), 1, 0, 0, 0}, 1, true},
      {"instrument without samples", {xm::Note("C-4"), 2, 0, 0, 0}, 1, false},
  };
  for (const SoundCase& c : cases) {
    xm::Module m = testmod::Blank(1, 4);
    m.patterns[0].At(1, 0) = c.cell;
    m.instruments.push_back(testmod::SquareInstrument());
    m.instruments.emplace_back();  // no samples
    Replayer r(m);
    r.Ticks(6 + c.ticksIntoRow);
    EXPECT_EQ(r.player().IsSounding(0), c.sounding) << c.what;
  }
  xm::Module m = testmod::Blank(1, 4);
  m.patterns[0].At(1, 0) = {xm::Note("B-7"), 1, 0, 0, 0};
  m.instruments.push_back(testmod::SquareInstrument());
  m.instruments[0].samples[0].relativeNote = 40;  // B-7 + 40 semitones: beyond the table
  Replayer r(m);
  r.Ticks(7);
  EXPECT_FALSE(r.player().IsSounding(0)) << "note shifted out of range";
}

TEST(ReplayerEffects, EnvelopeSustainKeyOffAndFadeout) {
  xm::Instrument in = testmod::SquareInstrument();
  in.volumeEnvelope.enabled = true;
  in.volumeEnvelope.points = {{0, 64}, {4, 32}, {8, 0}};
  in.volumeEnvelope.sustain = true;
  in.volumeEnvelope.sustainPoint = 1;
  in.fadeout = 4096;
  xm::Module m = NoteThen({0, 0, 0, 0, 0}, in);
  m.patterns[0].At(2, 0) = {xm::kKeyOff, 0, 0, 0, 0};
  Replayer r(m);
  r.Ticks(12);  // held at the sustain point
  EXPECT_TRUE(r.channel().keyOn);
  EXPECT_EQ(r.channel().volumeEnvelope.level, 32 * engine::kEnvelopeOne);
  EXPECT_EQ(r.channel().fadeout, 32768);
  r.Ticks(3);  // key off on row 2: the envelope runs on and the fadeout starts
  EXPECT_FALSE(r.channel().keyOn);
  EXPECT_EQ(r.channel().volume, 32) << "with an envelope, key off keeps the volume";
  EXPECT_EQ(r.channel().volumeEnvelope.level, 16 * engine::kEnvelopeOne) << "two ticks on from the sustain point";
  EXPECT_EQ(r.channel().fadeout, 32768 - 3 * 4096);
  r.Ticks(6);
  EXPECT_EQ(r.channel().fadeout, 0);
}

// An instrument number recalls the volume; beside a key-off it releases the
// note without restarting its envelope, which a lone number does.
TEST(ReplayerEffects, KeyOffBesideAnInstrumentNumberKeepsTheEnvelopeGoing) {
  xm::Instrument in = testmod::SquareInstrument();
  in.volumeEnvelope.enabled = true;
  in.volumeEnvelope.points = {{0, 64}, {12, 16}};  // down 4 a tick
  in.fadeout = 1024;
  struct Case {
    const char* what;
    xm::Cell cell;
    bool keyOn;
    int volume, envelope, fadeout;
  };
  const Case cases[] = {
      {"key off with an instrument number", {xm::kKeyOff, 1, 0, 0, 0}, false, 64, 40, 32768 - 1024},
      {"key off alone", {xm::kKeyOff, 0, 0, 0, 0}, false, 32, 40, 32768 - 1024},
      {"instrument number alone", {0, 1, 0, 0, 0}, true, 64, 64, 32768},
  };
  for (const Case& c : cases) {
    Replayer r(NoteThen(c.cell, in));
    r.Ticks(7);  // row 1's first tick, six ticks into the envelope
    EXPECT_EQ(r.channel().keyOn, c.keyOn) << c.what;
    EXPECT_EQ(r.channel().volume, c.volume) << c.what;
    EXPECT_EQ(r.channel().volumeEnvelope.level, c.envelope * engine::kEnvelopeOne) << c.what;
    EXPECT_EQ(r.channel().fadeout, c.fadeout) << c.what;
  }
}

TEST(ReplayerEffects, ArpeggioRunsBaseThenSecondThenFirstNote) {
  Replayer r(NoteThen({0, 0, 0, 0x00, 0x47}));
  r.Ticks(6);
  const int expected[] = {0, 7, 4, 0, 7, 4};
  for (int t = 0; t < 6; ++t) {
    r.Ticks(1);
    EXPECT_EQ(r.channel().arpeggioSemitones, expected[t]) << "tick " << t;
  }
}

TEST(ReplayerEffects, TremorAlternatesAndAnEndedTremorStaysSilent) {
  xm::Module m = NoteThen({0, 0, 0, 0x1D, 0x21});  // 3 ticks on, 2 off
  m.patterns[0].At(2, 0) = {0, 0, 0, 0x1D, 0x00};
  m.patterns[0].At(3, 0) = {0, 0, 0, 0x0C, 0x20};  // a new volume lifts the silence
  Replayer r(m);
  r.Ticks(6);
  std::vector<bool> muted;
  for (int t = 0; t < 12; ++t) {
    r.Ticks(1);
    muted.push_back(r.channel().tremorMuted);
  }
  // Row 1: ticks 1-3 on, 4-5 off; row 2 starts off (tick 0 does not count), then on again.
  const std::vector<bool> expected = {false, false, false, false, true, true,
                                      true,  false, false, false, true, true};
  EXPECT_EQ(muted, expected);
  r.Ticks(1);
  EXPECT_FALSE(r.channel().tremorMuted);
}

TEST(ReplayerEffects, GlobalVolumeAndSpeedChanges) {
  xm::Module m = NoteThen({0, 0, 0, 0x10, 0x20});
  m.patterns[0].At(2, 0) = {0, 0, 0, 0x11, 0x04};  // H04: slide down 4 a tick
  Replayer r(m);
  r.Ticks(7);
  EXPECT_EQ(r.player().globalVolume(), 32);
  r.Ticks(5 + 6);
  EXPECT_EQ(r.player().globalVolume(), 32 - 5 * 4);
}

}  // namespace
