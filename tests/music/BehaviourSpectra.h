// Magnitude spectra of a stereo rendering, block by block: what hears pitch
// where the coarse figures cannot (a note half a semitone off has nearly the
// crossings of the right one). Phase does not count, so two players whose
// resampling or declicking differ still match when they play the same notes.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/music/BehaviourFigures.h"

namespace behaviour {

inline constexpr std::size_t kBlockFrames = 2048;  // 21.5 Hz a bin at 44,100 Hz
inline constexpr std::size_t kBlockHop = 1024;

// One side of one block: its level and its strongest bins. The bins far below
// the block's peak change a cosine by less than they would cost to keep.
struct Spectrum {
  double energy = 0;  // mean square of the windowed block, full scale 1
  std::vector<std::pair<int, float>> bins;  // (bin, magnitude), the peak 1
};

struct Spectra {
  std::vector<Spectrum> left, right;
};

Spectra SpectraOf(const std::int16_t* stereo, std::size_t frames);
// Only the blocks that start within the first `seconds`.
void KeepStart(Spectra& s, double seconds);

// Blocks whose spectra or levels differ: a magnitude cosine below 0.90 or a
// level more than 3 dB off. Against a reference, `gain` is the reference's
// level over ours (players differ in their master gain, not in the music).
Mismatch CompareSpectraSides(const Spectra& s);
Mismatch CompareSpectra(const Spectra& ours, const Spectra& reference, double gain);

// A small text form: one line per block and side, "energy bin:magnitude ...".
bool WriteSpectra(const std::string& path, const Spectra& s);
bool ReadSpectra(const std::string& path, Spectra& s);

}  // namespace behaviour
