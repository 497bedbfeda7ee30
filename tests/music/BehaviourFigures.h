// Coarse figures of a stereo rendering, for judging whether two renderings
// (or the two sides of one) play the same thing: per short window, the level
// and the zero-crossing count of each side. They do not care about phase,
// resampling or declicking, only about what is heard: timing, loudness,
// panning and (roughly) pitch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace behaviour {

inline constexpr std::uint32_t kWindowFrames = 882;  // 20 ms at 44,100 Hz

struct Window {
  float rmsLeft = 0, rmsRight = 0;
  int crossingsLeft = 0, crossingsRight = 0;
};

std::vector<Window> Figures(const std::int16_t* stereo, std::size_t frames);

// The loudest window's level on either side.
float Loudest(const std::vector<Window>& w);

// How many windows sound different, out of how many were worth comparing.
struct Mismatch {
  int differing = 0;
  int compared = 0;
  std::vector<std::size_t> windows;  // which ones differ
  double Fraction() const { return compared ? static_cast<double>(differing) / compared : 0.0; }
};

// The level of `reference` over that of `ours`: the median ratio over the
// windows both hear.
double GainRatio(const std::vector<Window>& ours, const std::vector<Window>& reference);

// Left side against right side of the same rendering.
Mismatch CompareSides(const std::vector<Window>& w);
// Both sides of `ours` against `reference`, after matching the overall level
// (players differ in their master gain, not in the music).
Mismatch CompareRenderings(const std::vector<Window>& ours, const std::vector<Window>& reference);

// A small text form: one window per line, "rmsLeft rmsRight crossingsLeft crossingsRight".
bool WriteFigures(const std::string& path, const std::vector<Window>& w);
bool ReadFigures(const std::string& path, std::vector<Window>& w);

}  // namespace behaviour
