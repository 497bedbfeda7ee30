#include "shell/CueLag.h"

#include <algorithm>

#include "music/Engine.h"
#include "music/Output.h"
#include "sequencer/Timeline.h"
#include "sequencer/TimelineTables.h"
#include "sequencer/WorkerStatus.h"

namespace {
// The engine remembers the last 128 row starts; a cue is never further back.
constexpr std::uint64_t kSearchSeconds = 1;

struct CueLagRecord {
  std::uint32_t sampleRate;
  std::uint32_t lastCuesShown;
  std::uint32_t count;
  std::uint32_t beforeMusic;
  double lagMs[kCueCount];
};
CueLagRecord lags;

bool Heard(std::uint64_t frame, std::uint32_t threshold) {
  return SongPositionOf(EngineHeardPosition(frame)) >= threshold;
}

// The first output frame at which the row at `threshold` is heard, searched
// back from `now` (where it is heard already). A row the music stood on
// while paused counts from where it played again: the time it stood still
// is no lag, and the engine knows no row starts from before.
std::uint64_t FirstFrameHeard(std::uint64_t now, std::uint32_t threshold) {
  const std::uint64_t span = std::uint64_t{lags.sampleRate} * kSearchSeconds;
  const std::uint64_t played = EnginePlayStartFrame();
  if (now <= played) return now;
  std::uint64_t low = std::max(now > span ? now - span : 0, played);
  if (Heard(low, threshold)) return low;
  std::uint64_t high = now;   // heard at `high`, not yet at `low`
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    (Heard(mid, threshold) ? high : low) = mid;
  }
  return high;
}
}  // namespace

void ResetCueLag(std::uint32_t sampleRate) { lags = CueLagRecord{sampleRate, 0, 0, 0, {}}; }

void NoteCuePresent() {
  const std::uint32_t cues = WorkerStatus.cuesShown;
  const bool newCue = cues != lags.lastCuesShown && cues > 0 && cues <= kCueCount;
  lags.lastCuesShown = cues;
  if (!newCue || lags.sampleRate == 0) return;
  const std::uint32_t cue = cues - 1;
  const std::uint32_t threshold = SongThreshold(cueOrder[cue], cueRow[cue]);
  const std::uint64_t now = OutputHeardFrames();
  if (!Heard(now, threshold)) {
    ++lags.beforeMusic;
    return;
  }
  const std::uint64_t reached = FirstFrameHeard(now, threshold);
  if (lags.count < kCueCount) lags.lagMs[lags.count++] = static_cast<double>(now - reached) * 1000.0 / lags.sampleRate;
}

std::uint32_t CueLagCount() { return lags.count; }
double CueLagMs(std::uint32_t n) { return n < lags.count ? lags.lagMs[n] : -1.0; }
std::uint32_t CuesBeforeMusic() { return lags.beforeMusic; }
