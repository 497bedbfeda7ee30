// The tracker's tables and what is read from them: the period table and its
// frequencies, whole-note relocation for arpeggio, the waveforms, and the
// envelope position effect.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "music/Envelope.h"
#include "music/PeriodTable.h"
#include "music/Waveforms.h"

namespace {

TEST(PeriodTable, LinearPeriodsAndTheirFrequencies) {
  const engine::PeriodTable linear(true);
  EXPECT_EQ(linear.NotePeriod(49, 0), 4608) << "C-4";
  EXPECT_EQ(linear.NotePeriod(49, -28), 4608 + 16) << "finetune keeps sixteenths: -28 is -4/16";
  struct Case {
    int period;
    double hz;
  };
  const Case cases[] = {
      {4608, 8363.0},                                        // C-4
      {4608 - 768, 16726.0},                                 // an octave up
      {0, 0.0},                                              // no period yet: still
      {20500, 8363.0 * std::exp2((74752 - 20500 - 53760) / 768.0)},  // past the top the shift wraps: audible again
  };
  for (const Case& c : cases) EXPECT_NEAR(linear.Frequency(c.period), c.hz, 0.01) << c.period;
  EXPECT_LT(linear.Frequency(31999), 1.0) << "the bottom of the range is all but still";
}

// The tracker's 16.16 steps at 44.1 kHz: cut, never rounded, so they fall
// short of the exact pitch by less than one step, and by most, relatively, at
// the bottom (C-0 plays 0.1 % flat).
TEST(PeriodTable, TrackerStepsAreCutNotRounded) {
  const engine::PeriodTable linear(true), amiga(false);
  struct Case {
    const engine::PeriodTable& table;
    int period;
    std::uint32_t step;
  };
  const Case cases[] = {
      {linear, 4608, 12428},  // C-4
      {linear, 7680, 776},    // C-0: 776.75 exact
      {linear, 7679, 777},    // a sixty-fourth of a semitone above C-0
      {amiga, 1712, 12428},   // C-4
      {linear, 0, 0},
      {amiga, 0, 0},
  };
  for (const Case& c : cases) {
    const std::uint32_t step = c.table.TrackerStep(c.period, 44100);
    EXPECT_EQ(step, c.step) << c.period;
    if (c.period == 0) continue;
    const double exact = c.table.Frequency(c.period) / 44100 * 65536;
    EXPECT_LE(step, exact) << c.period;
    EXPECT_GT(step + 1.0, exact) << c.period;
  }
}

// The Amiga table is the tracker's own, built from ProTracker's periods,
// not an equal-tempered one: its A-4 is 1016 where equal temperament gives
// 1018, and its odd sixteenths are means of their neighbours.
TEST(PeriodTable, AmigaPeriodsAreTheTrackersOwn) {
  const engine::PeriodTable amiga(false);
  struct Case {
    int note, finetune, period;
    const char* what;
  };
  const Case cases[] = {
      {49, 0, 1712, "C-4"},
      {1, 0, 27392, "C-0"},
      {58, 0, 1016, "A-4 from ProTracker's 508"},
      {49, 8, 1706, "C-4 and a sixteenth: the mean of 1712 and 1700"},
      {49, 16, 1700, "C-4 and an eighth: ProTracker's 850"},
      {37, -128, 3628, "C-3 a semitone flat: ProTracker's 907 (the B below)"},
  };
  for (const Case& c : cases) EXPECT_EQ(amiga.NotePeriod(c.note, c.finetune), c.period) << c.what;
  EXPECT_NEAR(amiga.Frequency(1712), 8363.0, 0.01) << "C-4";
}

// A slide down stops at the limit only when it lands just above it; past
// 32767 the period word wraps negative and the slide carries on round.
TEST(PeriodTable, SlideDownWrapsPastTheSixteenBitWord) {
  struct Case {
    int period, amount, expected;
    const char* why;
  };
  const Case cases[] = {
      {31000, 500, 31500, "below the limit: plain sum"},
      {31500, 1020, engine::kMaxPeriod, "lands between the limit and 32767: held at the limit"},
      {engine::kMaxPeriod, 1020, 33019 - 65536, "past 32767: wraps negative, under the limit"},
      {-1000, 1020, 20, "a wrapped period climbs back through zero"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::SlidePeriodDown(c.period, c.amount), c.expected) << c.why;
  EXPECT_EQ(engine::UnsignedPeriod(33019 - 65536), 33019) << "the mixer reads the word unsigned";
  const engine::PeriodTable linear(true);
  EXPECT_GT(linear.Frequency(engine::UnsignedPeriod(39424)), 100000.0) << "a pass round the word bursts far above hearing";
}

TEST(PeriodTable, RelocationMovesByWholeNotesAndStopsAtTheTop) {
  const engine::PeriodTable linear(true);
  EXPECT_EQ(linear.Relocate(linear.NotePeriod(49, 0), 7, 0), linear.NotePeriod(56, 0)) << "a fifth up";
  const int slid = linear.NotePeriod(49, 0) - 20;  // a portamento left it between C-4 and C#4
  const int base = linear.Relocate(slid, 0, 0);
  EXPECT_TRUE(base == linear.NotePeriod(49, 0) || base == linear.NotePeriod(50, 0)) << base;
  EXPECT_EQ(linear.Relocate(linear.NotePeriod(96, 0), 15, 0), linear.Period(96 * 16 + 15)) << "clamped";
}

TEST(Waveforms, VibratoShapesAndArpeggioTable) {
  EXPECT_EQ(engine::Waveform(1, 4, 4), 32) << "vibrato ramp rises from zero";
  EXPECT_EQ(engine::Waveform(1, 36, 36), -(255 - 32)) << "and falls back in the second half";
  EXPECT_EQ(engine::Waveform(1, 4, 40), 255 - 32) << "tremolo ramp turned over by the vibrato position";
  EXPECT_EQ(engine::Waveform(3, 40, 40), -255) << "the fourth shape is square";
  const int steps[][2] = {{4, 1}, {5, 2}, {6, 0}, {16, 0}, {17, 2}, {31, 2}};
  for (const auto& s : steps) EXPECT_EQ(engine::ArpeggioStep(s[0]), s[1]) << "ticks left " << s[0];
}

engine::Envelope Points(std::initializer_list<engine::EnvelopePoint> points) {
  engine::Envelope e;
  for (const auto& p : points) e.points[static_cast<std::size_t>(e.count++)] = p;
  e.enabled = true;
  return e;
}

TEST(Envelope, PositionSetAsTheTrackerSetsIt) {
  struct Case {
    const char* what;
    engine::Envelope envelope;
    int tick;
    int output;  // after the next tick
  };
  const Case cases[] = {
      {"on a rising line", Points({{0, 0}, {10, 40}}), 5, 20 * engine::kEnvelopeOne},
      {"on a falling line: it falls, the step cut towards zero", Points({{0, 64}, {10, 0}}), 5, 32 * engine::kEnvelopeOne + 2},
      {"exactly on a point: reached on the next tick", Points({{0, 64}, {10, 0}, {20, 32}}), 10, 0},
      {"past the last point", Points({{0, 64}, {10, 16}}), 30, 16 * engine::kEnvelopeOne},
  };
  for (const Case& c : cases) {
    engine::EnvelopeState s;
    engine::RestartEnvelope(s);
    engine::TickEnvelope(c.envelope, s, false);
    engine::SetEnvelopePosition(c.envelope, s, c.tick);
    engine::TickEnvelope(c.envelope, s, false);
    EXPECT_EQ(s.counter, c.tick) << c.what;
    EXPECT_EQ(s.output, c.output) << c.what;
  }
}

}  // namespace
