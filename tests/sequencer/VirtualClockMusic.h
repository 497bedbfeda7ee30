// A music engine stand-in on the virtual clock: rows of a fixed length, 64 to
// an order, started, stopped and resumed like the real one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ClockedMusicCall {
  std::uint64_t atUs;
  std::string call;
};

struct FakeMusicRecord {
  std::uint64_t rowUs = 80000;
  bool reportAllOnes = false;
  bool playing = false;
  std::uint64_t segmentStartUs = 0;   // when the current play began
  std::uint32_t segmentStartRow = 0;  // song row (order * 64 + row) it began at
  std::uint32_t stoppedRow = 0;
  std::vector<std::uint64_t> rowStartUs;   // first time each song row was reached
  std::vector<ClockedMusicCall> calls;
};

extern FakeMusicRecord fakeMusic;
void ResetFakeMusic(std::uint64_t rowUs);
// When the music first reached (order, row); ~0 if it has not.
std::uint64_t FakeRowReachedUs(std::uint32_t order, std::uint32_t row);
std::size_t FakeCallCount(const std::string& call);
