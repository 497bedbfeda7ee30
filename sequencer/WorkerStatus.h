// What the worker is showing, for observers on the same thread (the host
// capture's cue log, tests). The running demo writes it and never reads it.
#pragma once
#include <cstdint>

inline constexpr std::int32_t kNoPicture = -1;

struct WorkerStatusRecord {
  std::int32_t shownPicture;     // PictureBank index last put into BackBuffer, kNoPicture after a black frame
  std::uint32_t fading;          // 1 while a timed fade runs
  std::uint32_t fadesStarted;    // timed fades begun since the reset
  std::uint32_t cuesShown;       // cues of the current pass shown so far, 0..224
  std::uint32_t passesStarted;   // passes whose music has been started
};

extern WorkerStatusRecord WorkerStatus;
void ResetWorkerStatus();
