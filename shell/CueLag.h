// How late each cue picture reaches the screen after the music the listener
// hears has reached the cue's row: measured at every present, in the same
// terms as the capture's summary (worst and median over the pass).
#pragma once
#include <cstdint>

// Forget every lag; the first cue of the next run is awaited.
void ResetCueLag(std::uint32_t sampleRate);
// Called after each present: notes the lag when a new cue has just been shown.
// A new pass of a looping run starts a new record; the one before is kept.
void NoteCuePresent();

// The pass being measured (the last one, once the run has ended), or the
// complete pass before it.
enum class CueLagPass { kCurrent, kPrevious };

// 1 for the first pass, and so on: the pass that kCurrent holds (0 before
// the first cue).
std::uint32_t CueLagPassNumber();
std::uint32_t CueLagCount(CueLagPass pass = CueLagPass::kCurrent);
// The lag of the n-th measured cue in ms, or -1 past the end.
double CueLagMs(std::uint32_t n, CueLagPass pass = CueLagPass::kCurrent);
// Cues that reached the canvas before the music reached their row.
std::uint32_t CuesBeforeMusic(CueLagPass pass = CueLagPass::kCurrent);
