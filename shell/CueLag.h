// How late each cue picture reaches the screen after the music the listener
// hears has reached the cue's row: measured at every present, in the same
// terms as the capture's summary (worst and median over the pass).
#pragma once
#include <cstdint>

// Forget the last pass's lags; the first cue of the next pass is awaited.
void ResetCueLag(std::uint32_t sampleRate);
// Called after each present: notes the lag when a new cue has just been shown.
void NoteCuePresent();

std::uint32_t CueLagCount();
// The lag of the n-th measured cue in ms, or -1 past the end.
double CueLagMs(std::uint32_t n);
// Cues that reached the canvas before the music reached their row.
std::uint32_t CuesBeforeMusic();
