#include "tests/sequencer/VirtualClockMusic.h"

#include <algorithm>

#include "music/Bassmod.h"
#include "sequencer/host/VirtualClock.h"

FakeMusicRecord fakeMusic;

namespace {
constexpr std::uint32_t kRowsPerOrder = 64;

void Record(const std::string& call) { fakeMusic.calls.push_back({VirtualNowUs(), call}); }

std::uint32_t CurrentSongRow() {
  if (!fakeMusic.playing) return fakeMusic.stoppedRow;
  const std::uint64_t now = VirtualNowUs();
  const auto rows = static_cast<std::uint32_t>((now - fakeMusic.segmentStartUs) / fakeMusic.rowUs);
  const std::uint32_t current = fakeMusic.segmentStartRow + rows;
  // Rows passed since the last look started at times known from the segment.
  for (std::uint32_t r = static_cast<std::uint32_t>(fakeMusic.rowStartUs.size()); r <= current; ++r) {
    fakeMusic.rowStartUs.push_back(fakeMusic.segmentStartUs + (r - fakeMusic.segmentStartRow) * fakeMusic.rowUs);
  }
  return current;
}

void StartAt(std::uint32_t songRow) {
  fakeMusic.playing = true;
  fakeMusic.segmentStartUs = VirtualNowUs();
  fakeMusic.segmentStartRow = songRow;
  CurrentSongRow();
}
}  // namespace

void ResetFakeMusic(std::uint64_t rowUs) {
  fakeMusic = FakeMusicRecord{};
  fakeMusic.rowUs = rowUs;
}

std::uint64_t FakeRowReachedUs(std::uint32_t order, std::uint32_t row) {
  const std::uint32_t songRow = order * kRowsPerOrder + row;
  return songRow < fakeMusic.rowStartUs.size() ? fakeMusic.rowStartUs[songRow] : ~std::uint64_t{0};
}

std::size_t FakeCallCount(const std::string& call) {
  return static_cast<std::size_t>(
      std::count_if(fakeMusic.calls.begin(), fakeMusic.calls.end(), [&](const ClockedMusicCall& c) { return c.call == call; }));
}

std::uint32_t BASSMOD_GetVersion() { return kBassmodVersion; }
int BASSMOD_Init(int, std::uint32_t, std::uint32_t) { return 1; }
int BASSMOD_MusicLoad(int, const void*, std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
int BASSMOD_MusicSetPositionScaler(std::uint32_t) { return 1; }
int BASSMOD_MusicSetPanSep(std::uint32_t) { return 1; }
std::uint32_t BASSMOD_GetVolume() { return 100; }
int BASSMOD_SetVolume(std::uint32_t) { return 1; }

int BASSMOD_MusicPlayEx(std::uint32_t position, int flags, int reset) {
  Record("MusicPlayEx " + std::to_string(position) + "," + std::to_string(flags) + "," + std::to_string(reset));
  if (reset != 0) fakeMusic.rowStartUs.clear();
  StartAt((position & 0xFFFF) * kRowsPerOrder + (position >> 16));
  return 1;
}

std::uint32_t BASSMOD_MusicGetPosition() {
  Record("MusicGetPosition");
  if (fakeMusic.reportAllOnes) return 0xFFFFFFFFu;
  const std::uint32_t songRow = CurrentSongRow();
  return (songRow / kRowsPerOrder) | ((songRow % kRowsPerOrder) << 16);
}

int BASSMOD_MusicStop() {
  Record("MusicStop");
  fakeMusic.stoppedRow = CurrentSongRow();
  fakeMusic.playing = false;
  return 1;
}

void BASSMOD_MusicFree() {}
void BASSMOD_Free() {}
