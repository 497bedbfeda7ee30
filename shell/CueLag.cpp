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

struct PassLags {
  std::uint32_t pass;
  std::uint32_t count;
  std::uint32_t beforeMusic;
  double lagMs[kCueCount];
};

struct CueLagRecord {
  std::uint32_t sampleRate;
  std::uint32_t lastCuesShown;
  PassLags passes[2];   // indexed by CueLagPass
};
CueLagRecord lags;

PassLags& Current() { return lags.passes[static_cast<int>(CueLagPass::kCurrent)]; }
const PassLags& Of(CueLagPass pass) { return lags.passes[static_cast<int>(pass)]; }

// The worker starts each pass before its first cue: the record follows.
void FollowPass() {
  const std::uint32_t pass = WorkerStatus.passesStarted;
  if (pass == Current().pass) return;
  lags.passes[static_cast<int>(CueLagPass::kPrevious)] = Current();
  Current() = PassLags{pass, 0, 0, {}};
}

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

void ResetCueLag(std::uint32_t sampleRate) { lags = CueLagRecord{sampleRate, 0, {}}; }

void NoteCuePresent() {
  FollowPass();
  const std::uint32_t cues = WorkerStatus.cuesShown;
  const bool newCue = cues != lags.lastCuesShown && cues > 0 && cues <= kCueCount;
  lags.lastCuesShown = cues;
  if (!newCue || lags.sampleRate == 0) return;
  const std::uint32_t cue = cues - 1;
  const std::uint32_t threshold = SongThreshold(cueOrder[cue], cueRow[cue]);
  const std::uint64_t now = OutputHeardFrames();
  PassLags& pass = Current();
  if (!Heard(now, threshold)) {
    ++pass.beforeMusic;
    return;
  }
  const std::uint64_t reached = FirstFrameHeard(now, threshold);
  if (pass.count < kCueCount) pass.lagMs[pass.count++] = static_cast<double>(now - reached) * 1000.0 / lags.sampleRate;
}

std::uint32_t CueLagPassNumber() { return Current().pass; }
std::uint32_t CueLagCount(CueLagPass pass) { return Of(pass).count; }
double CueLagMs(std::uint32_t n, CueLagPass pass) { return n < Of(pass).count ? Of(pass).lagMs[n] : -1.0; }
std::uint32_t CuesBeforeMusic(CueLagPass pass) { return Of(pass).beforeMusic; }
