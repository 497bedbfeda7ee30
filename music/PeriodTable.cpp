#include "music/PeriodTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {

// ProTracker's periods for one octave, eight finetune steps a semitone, from
// C-1 eight steps flat (the B below) up to A#1 seven steps sharp.
constexpr std::array<int, 96> kProTrackerOctave = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814,
    808, 802, 796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725,
    720, 715, 709, 704, 699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646,
    640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592, 588, 584, 580, 575,
    570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513,
    508, 505, 502, 498, 494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457};

constexpr int kAmigaEntries = 10 * 96 * 2;
constexpr int kNotes = 96;  // C-0 to B-7

// The tracker's Amiga table, built as it builds it rather than equal-tempered:
// ProTracker's octave times 32, halved per octave with the remainder rounded
// up, each value written twice for sixteen steps a semitone, and every second
// entry then replaced by the mean of its neighbours.
constexpr std::array<int, kAmigaEntries> BuildAmigaTable() {
  std::array<int, kAmigaEntries> t{};
  for (int octave = 0; octave < 10; ++octave) {
    for (int j = 0; j < 96; ++j) {
      const int v = (kProTrackerOctave[static_cast<std::size_t>(j)] * 64 + (1 << octave) - 1) >> (octave + 1);
      const auto at = static_cast<std::size_t>(2 * (octave * 96 + j));
      t[at] = t[at + 1] = v;
    }
  }
  for (std::size_t i = 1; i + 1 < t.size(); i += 2) t[i] = (t[i - 1] + t[i + 1]) / 2;
  return t;
}

constexpr std::array<int, kAmigaEntries> kAmigaPeriods = BuildAmigaTable();

// 2^(i / 768) for one octave, Q24, rounded: the tracker's table for the linear periods.
struct OctaveSteps {
  std::array<std::int64_t, 768> q24{};
  OctaveSteps() {
    for (std::size_t i = 0; i < q24.size(); ++i) q24[i] = std::llround(16777216.0 * std::exp2(static_cast<double>(i) / 768.0));
  }
};

const OctaveSteps kOctaveSteps;

}  // namespace

// The tracker's note table, in sixteenths of a semitone: entry 16 is C-0
// with no finetune, entry 784 is C-4. Past the Amiga table's end (B-9 with a
// sharp finetune) the tracker reads beyond its table; the last entry stands in.
int PeriodTable::Period(int index) const {
  if (linear_) return std::clamp(7744 - index * 4, kMinPeriod, kMaxPeriod);
  return kAmigaPeriods[static_cast<std::size_t>(std::clamp(index, 0, kAmigaEntries - 1))];
}

int PeriodTable::NotePeriod(int note, int finetune) const {
  const int real = std::clamp(note, 1, 119);
  // The tracker keeps finetune to a sixteenth of a semitone (it drops the low three bits).
  return Period((real - 1) * 16 + (finetune >> 3) + 16);
}

// Arpeggio and glissando work on whole notes: the period is first brought
// to the note (in the channel's finetune) that it has reached, found by
// halving the notes C-0 to B-7 eight times, each time asking whether the
// period is at or below the pitch half a semitone above the middle note;
// then it is moved up `semitones`, no higher than B-7 plus fifteen
// sixteenths.
int PeriodTable::Relocate(int period, int semitones, int finetune) const {
  const int fine = finetune >> 3;
  int low = 0, high = kNotes;
  for (int i = 0; i < 8; ++i) {
    const int middle = (low + high) / 2;
    (period >= Period(std::max(16 * middle + fine + 8, 0)) ? high : low) = middle;
  }
  return Period(std::clamp(16 * (low + semitones) + fine + 16, 0, 16 * kNotes + 15));
}

// A linear period as the tracker reads it: its distance below the top of the
// range, 16 bits, split into the step within an octave (768 a octave) and
// how many octaves down from the top octave it lies, a 5-bit count. Periods
// below the top give 8363 Hz at C-4; past it the count wraps, and a slide
// down runs into silence, a burst far above hearing, then a falling sweep.
namespace {

struct OctavePlace {
  int within;
  int octavesDown;
};
OctavePlace PlaceOf(int period) {
  const int distance = (9216 - period) & 0xFFFF;
  return {distance % 768, (14 - distance / 768) & 31};
}

}  // namespace

double PeriodTable::Frequency(int period) const {
  if (period <= 0) return 0;  // no period yet
  period = std::min(period, 0xFFFF);
  if (!linear_) return 8363.0 * 1712.0 / period;
  const OctavePlace place = PlaceOf(period);
  return std::ldexp(8363.0 * std::exp2(place.within / 768.0), 8 - place.octavesDown);
}

// The tracker's 16.16 step: for the linear table, the top octave's step
// (the Q24 table times a rate factor rounded to an integer, cut to 16.16)
// halved once per octave down, the low bits lost each time; for the Amiga
// table, a rounded rate factor divided by the period.
std::uint32_t PeriodTable::TrackerStep(int period, std::uint32_t rate) const {
  period &= 0xFFFF;
  if (period == 0 || rate == 0) return 0;
  if (!linear_) {
    const auto factor = static_cast<std::uint32_t>(std::lround(65536.0 * 1712.0 / rate * 8363.0));
    return factor / static_cast<std::uint32_t>(period);
  }
  const OctavePlace place = PlaceOf(period);
  const std::int64_t rateFactor = std::llround(256.0 * 65536.0 / rate * 8363.0);
  const auto topOctaveStep = static_cast<std::uint32_t>((kOctaveSteps.q24[static_cast<std::size_t>(place.within)] * rateFactor) >> 24);
  return topOctaveStep >> place.octavesDown;
}

}  // namespace engine
