#include "tests/music/BehaviourFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace behaviour {
namespace {

// Below this a window is quiet enough that its content does not count: a
// little above the dither and declicking noise a player may leave.
constexpr float kAudibleFloor = 40.0f;
// Relative to the rendering's loudest window: fade tails are not compared.
constexpr float kRelativeFloor = 0.03f;
constexpr double kLevelToleranceDb = 3.0;
// Resampling and sample boundaries shift crossings by a few; a semitone is 6%.
constexpr double kCrossingTolerance = 0.12;
constexpr int kCrossingSlack = 3;
// Crossings are counted past a hysteresis of at least 48: a window not well
// above it counts more or fewer of them with its level alone, so its pitch
// is not compared.
constexpr float kCountableLevel = 96.0f;
constexpr std::size_t kEndSlackWindows = 10;

// A window an onset or a release only partly fills differs in level by the
// players' declicking ramps: small against the loudest window, so a level
// counts as different only when it is also far off in absolute terms.
constexpr double kLevelSlackOfLoudest = 0.08;
// Where the level jumps (a note starts or stops inside the window) the
// players' ramps differ most: a 5 ms ramp against a 1 ms one moves a 20 ms
// window's level by up to a quarter of the note's.
constexpr double kTransitionSlackOfLoudest = 0.25;

// Whether the window at `i` sits at a jump in level on the side `level` reads.
template <typename Level>
bool AtTransition(const std::vector<Window>& w, std::size_t i, Level level) {
  const float here = level(w[i]) + 1.0f;
  for (std::size_t j : {i - 1, i + 1}) {
    if (j >= w.size()) continue;  // i - 1 wraps past the start
    const float there = level(w[j]) + 1.0f;
    if (there > 2.0f * here || here > 2.0f * there) return true;
  }
  return false;
}

bool LevelsDiffer(float a, float b, float slack) {
  return std::abs(20.0 * std::log10((a + 1.0) / (b + 1.0))) > kLevelToleranceDb && std::abs(a - b) > slack;
}

bool PitchesDiffer(int a, int b) {
  return std::abs(a - b) > std::max(kCrossingSlack, static_cast<int>(kCrossingTolerance * std::max(a, b)));
}

// How far a window may be off. At a jump in level the pitch is not compared:
// a ramp's tail holds too few cycles to count.
struct Slack {
  float level;
  bool comparePitch;
};

Slack SlackFor(bool transition, float loudest) {
  return {static_cast<float>((transition ? kTransitionSlackOfLoudest : kLevelSlackOfLoudest) * loudest), !transition};
}

bool Differ(float levelA, float levelB, int crossingsA, int crossingsB, Slack slack) {
  return LevelsDiffer(levelA, levelB, slack.level) || (slack.comparePitch && PitchesDiffer(crossingsA, crossingsB));
}

float LeftLevel(const Window& w) { return w.rmsLeft; }
float RightLevel(const Window& w) { return w.rmsRight; }
float LeftPitch(const Window& w) { return static_cast<float>(w.crossingsLeft); }
float RightPitch(const Window& w) { return static_cast<float>(w.crossingsRight); }

// Whether the pitch at `i` moves fast (a slide, or a new note inside the
// window): two players a fraction of a window apart count different
// crossings there, so only the level is compared.
template <typename Pitch>
bool PitchMoves(const std::vector<Window>& w, std::size_t i, Pitch pitch) {
  const float here = pitch(w[i]) + 4.0f;
  for (std::size_t j : {i - 1, i + 1}) {
    if (j >= w.size()) continue;
    const float there = pitch(w[j]) + 4.0f;
    if (there > 1.25f * here || here > 1.25f * there) return true;
  }
  return false;
}

float Floor(float loudest) { return std::max(kAudibleFloor, loudest * kRelativeFloor); }

// Crossings of a window's own mean, counted once the signal is clearly on
// the other side: pulse waves that sit on zero, the ringing of a player's
// interpolation filter and the low bits of quiet passages do not make pitch.
int Crossings(const std::int16_t* stereo, std::size_t start, std::size_t end, int side) {
  double sum = 0, squares = 0;
  for (std::size_t f = start; f < end; ++f) sum += stereo[2 * f + static_cast<std::size_t>(side)];
  const double mean = sum / static_cast<double>(end - start);
  for (std::size_t f = start; f < end; ++f) {
    const double d = stereo[2 * f + static_cast<std::size_t>(side)] - mean;
    squares += d * d;
  }
  const double hysteresis = std::max(48.0, 0.2 * std::sqrt(squares / static_cast<double>(end - start)));
  int count = 0, state = 0;  // -1 below, +1 above, 0 not yet known
  for (std::size_t f = start; f < end; ++f) {
    const double d = stereo[2 * f + static_cast<std::size_t>(side)] - mean;
    const int now = d > hysteresis ? 1 : d < -hysteresis ? -1 : state;
    if (state != 0 && now != state) ++count;
    state = now;
  }
  return count;
}

}  // namespace

std::vector<Window> Figures(const std::int16_t* stereo, std::size_t frames) {
  std::vector<Window> out;
  for (std::size_t start = 0; start < frames; start += kWindowFrames) {
    const std::size_t end = std::min<std::size_t>(frames, start + kWindowFrames);
    double sumLeft = 0, sumRight = 0;
    Window w;
    for (std::size_t f = start; f < end; ++f) {
      const int l = stereo[2 * f], r = stereo[2 * f + 1];
      sumLeft += static_cast<double>(l) * l;
      sumRight += static_cast<double>(r) * r;
    }
    w.crossingsLeft = Crossings(stereo, start, end, 0);
    w.crossingsRight = Crossings(stereo, start, end, 1);
    const double n = static_cast<double>(end - start);
    w.rmsLeft = static_cast<float>(std::sqrt(sumLeft / n));
    w.rmsRight = static_cast<float>(std::sqrt(sumRight / n));
    out.push_back(w);
  }
  return out;
}

double GainRatio(const std::vector<Window>& ours, const std::vector<Window>& reference) {
  std::vector<double> ratios;
  const std::size_t n = std::min(ours.size(), reference.size());
  for (std::size_t i = 0; i < n; ++i) {
    const float a = ours[i].rmsLeft + ours[i].rmsRight, b = reference[i].rmsLeft + reference[i].rmsRight;
    if (a > 2 * kAudibleFloor && b > 2 * kAudibleFloor) ratios.push_back(b / a);
  }
  if (ratios.empty()) return 1.0;
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  return ratios[ratios.size() / 2];
}

float Loudest(const std::vector<Window>& w) {
  float m = 0;
  for (const Window& x : w) m = std::max({m, x.rmsLeft, x.rmsRight});
  return m;
}

Mismatch CompareSides(const std::vector<Window>& w) {
  Mismatch m;
  const float loudest = Loudest(w), floor = Floor(loudest);
  for (std::size_t i = 0; i < w.size(); ++i) {
    const Window& x = w[i];
    if (std::max(x.rmsLeft, x.rmsRight) < floor) continue;
    ++m.compared;
    const bool transition = AtTransition(w, i, LeftLevel) || AtTransition(w, i, RightLevel);
    Slack slack = SlackFor(transition, loudest);
    slack.comparePitch = slack.comparePitch && !PitchMoves(w, i, LeftPitch) && !PitchMoves(w, i, RightPitch);
    if (Differ(x.rmsLeft, x.rmsRight, x.crossingsLeft, x.crossingsRight, slack)) {
      ++m.differing;
      m.windows.push_back(i);
    }
  }
  return m;
}

Mismatch CompareRenderings(const std::vector<Window>& ours, const std::vector<Window>& reference) {
  Mismatch m;
  const auto gain = static_cast<float>(GainRatio(ours, reference));
  const float loudest = Loudest(reference), floor = Floor(loudest);
  // Players disagree by a few windows on where the last note's tail ends;
  // more than that is a different song end.
  const std::size_t n = std::min(ours.size(), reference.size());
  const std::size_t extra = std::max(ours.size(), reference.size()) - n;
  if (extra > kEndSlackWindows) {
    m.differing += static_cast<int>(extra - kEndSlackWindows);
    m.compared += static_cast<int>(extra - kEndSlackWindows);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Window a = ours[i];
    const Window b = reference[i];
    const bool leftHeard = std::max(a.rmsLeft * gain, b.rmsLeft) >= floor;
    const bool rightHeard = std::max(a.rmsRight * gain, b.rmsRight) >= floor;
    if (!leftHeard && !rightHeard) continue;
    ++m.compared;
    Slack leftSlack = SlackFor(AtTransition(reference, i, LeftLevel), loudest);
    Slack rightSlack = SlackFor(AtTransition(reference, i, RightLevel), loudest);
    leftSlack.comparePitch = leftSlack.comparePitch && !PitchMoves(reference, i, LeftPitch) &&
                             std::min(a.rmsLeft, b.rmsLeft) >= kCountableLevel;
    rightSlack.comparePitch = rightSlack.comparePitch && !PitchMoves(reference, i, RightPitch) &&
                              std::min(a.rmsRight, b.rmsRight) >= kCountableLevel;
    const bool left = leftHeard && Differ(a.rmsLeft * gain, b.rmsLeft, a.crossingsLeft, b.crossingsLeft, leftSlack);
    const bool right = rightHeard && Differ(a.rmsRight * gain, b.rmsRight, a.crossingsRight, b.crossingsRight, rightSlack);
    if (left || right) {
      ++m.differing;
      m.windows.push_back(i);
    }
  }
  return m;
}

bool WriteFigures(const std::string& path, const std::vector<Window>& w) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const Window& x : w) std::fprintf(f, "%.0f %.0f %d %d\n", x.rmsLeft, x.rmsRight, x.crossingsLeft, x.crossingsRight);
  return std::fclose(f) == 0;
}

bool ReadFigures(const std::string& path, std::vector<Window>& w) {
  std::ifstream in(path);
  if (!in) return false;
  w.clear();
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Window x;
    if (fields >> x.rmsLeft >> x.rmsRight >> x.crossingsLeft >> x.crossingsRight) w.push_back(x);
  }
  return true;
}

}  // namespace behaviour
