/*
 * Runs one process-wide player for the output thread and the control calls, each under one mutex.
 * EngineRender mixes in chunks and counts every frame handed out in framesOut, and the player's
 * row hook stamps each row start with the output frame it begins at, in a ring of RowMarks.
 * EngineHeardPosition and EngineStop turn a count of frames heard into the row then sounding.
 * Positions travel packed as order in the low 16 bits and row times the scaler in the high 16.
 */
#include "music/Engine.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "music/XmLoader.h"
#include "music/XmPlayer.h"

namespace {

// A row start and the output frame it begins at.
struct RowMark {
  std::uint64_t frame = 0;
  std::uint32_t position = 0;
};

// Enough for a second of the fastest rows (speed 1, tempo 255: 10 ms a row).
constexpr std::size_t kRowMarks = 128;
// Frames mixed per pass of EngineRender; mix holds that many stereo pairs of 32-bit sums before
// volume and clipping.
constexpr std::size_t kChunkFrames = 512;

struct EngineState {
  std::mutex lock;
  bool initialised = false;
  EngineSettings settings;
  std::unique_ptr<engine::Module> module;  // allocated once per load
  engine::Player player;
  std::string loadError;
  bool playing = false;
  std::uint32_t stoppedPosition = 0;
  std::uint32_t volume = 100;
  std::uint32_t panSeparation = 100;
  // Rows in packed positions are multiplied by this; EngineSetScaler keeps it within 1..256.
  std::uint32_t scaler = 1;
  engine::Interpolation interpolation = engine::Interpolation::kCubic;
  std::uint64_t framesOut = 0;       // frames handed to the output so far
  std::uint64_t playerFrameBase = 0; // framesOut when the player's count was 0
  std::uint64_t playStartFrame = 0;  // framesOut at the last play
  std::array<RowMark, kRowMarks> marks{};
  // markNext is the slot the next mark overwrites; markCount stops at kRowMarks, so the oldest
  // marks are lost first.
  std::size_t markCount = 0, markNext = 0;
  std::array<std::int32_t, 2 * kChunkFrames> mix{};
};

EngineState gEngine;

std::uint32_t Pack(int order, int row) {
  // For example, scaler 4, order 3 and row 5 give 3 | 20 << 16; EnginePlay and EngineStop divide
  // the high half by the scaler to get row 5 back.
  return static_cast<std::uint32_t>(order) | (static_cast<std::uint32_t>(row) * gEngine.scaler) << 16;
}

void ClearMarks() { gEngine.markCount = gEngine.markNext = 0; }

void AddMark(std::uint64_t frame, std::uint32_t position) {
  gEngine.marks[gEngine.markNext] = RowMark{frame, position};
  gEngine.markNext = (gEngine.markNext + 1) % kRowMarks;
  gEngine.markCount = std::min(gEngine.markCount + 1, kRowMarks);
}

void OnRowStart(void*, int order, int row) {
  // Runs inside player.Render, so framesRendered counts the frames up to this row's start;
  // playerFrameBase turns that into a frame of the output stream.
  AddMark(gEngine.playerFrameBase + gEngine.player.framesRendered(), Pack(order, row));
}

// heard is a count of frames, so a mark at frame f is heard once the count exceeds f, hence the
// strict test below. When every kept mark is still ahead, the oldest one's row is the nearest
// left.
std::uint32_t HeardLocked(std::uint64_t heard) {
  if (!gEngine.module) return 0xFFFFFFFFu;
  if (!gEngine.playing) return gEngine.stoppedPosition;
  if (gEngine.markCount == 0) return gEngine.stoppedPosition;
  // Newest first: the latest row that started at or before the heard frame.
  const std::size_t oldest = (gEngine.markNext + kRowMarks - gEngine.markCount) % kRowMarks;
  for (std::size_t i = 0; i < gEngine.markCount; ++i) {
    const RowMark& m = gEngine.marks[(gEngine.markNext + kRowMarks - 1 - i) % kRowMarks];
    if (m.frame < heard) return m.position;
  }
  return gEngine.marks[oldest].position;
}

// After Start, the engine's stored interpolation, pan separation and row hook are applied again,
// so a new module plays with the current settings.
void RestartPlayerLocked() {
  gEngine.player.Start(gEngine.module.get(), gEngine.settings.rate);
  gEngine.player.SetInterpolation(gEngine.interpolation);
  gEngine.player.SetPanSeparation(static_cast<int>(gEngine.panSeparation));
  gEngine.player.SetRowHook(OnRowStart, nullptr);
}

}  // namespace

// Chunks of at most kChunkFrames keep the fixed mix buffer big enough. Volume is a percentage: a
// sum of 40000 at volume 50 gives 20000, and anything past the 16-bit range is clipped. framesOut
// moves on even with nothing loaded.
void EngineRender(std::int16_t* stereo16, std::uint32_t frames) {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  while (frames > 0) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(frames, kChunkFrames));
    std::fill_n(gEngine.mix.begin(), 2 * n, 0);
    if (gEngine.playing && gEngine.module) {
      gEngine.player.Render(gEngine.mix.data(), n);
    } else if (gEngine.module) {
      gEngine.player.Mix(gEngine.mix.data(), n);  // notes cut by a stop fade out
    }
    const std::int64_t volume = gEngine.volume;
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(n); ++i) {
      const std::int64_t s = static_cast<std::int64_t>(gEngine.mix[i]) * volume / 100;
      stereo16[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(s, -32768, 32767));
    }
    stereo16 += 2 * static_cast<std::size_t>(n);
    frames -= n;
    gEngine.framesOut += n;
  }
}

bool EngineIsInitialised() {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  return gEngine.initialised;
}

void EngineMarkInitialised(const EngineSettings& settings) {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.initialised = true;
  gEngine.settings = settings;
  gEngine.volume = 100;
  gEngine.framesOut = 0;
}

bool EngineLoad(const std::uint8_t* data, std::size_t size) {
  // Parsing happens before the lock is taken, so the output thread is not held up by it; a refused
  // file still unloads the previous module.
  auto module = std::make_unique<engine::Module>();
  const engine::LoadResult result = engine::LoadModule(data, size, *module);
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.playing = false;
  gEngine.player.Start(nullptr, gEngine.settings.rate);  // never left pointing at a freed module
  gEngine.module.reset();
  ClearMarks();
  gEngine.loadError = result.error;
  if (!result.ok) return false;
  gEngine.module = std::move(module);
  RestartPlayerLocked();
  gEngine.stoppedPosition = 0;
  return true;
}

std::string EngineLastLoadError() {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  return gEngine.loadError;
}

void EngineUnload() {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.playing = false;
  gEngine.player.Start(nullptr, gEngine.settings.rate);
  gEngine.module.reset();
  ClearMarks();
}

// Only positions packed or unpacked from now on use the new scale; marks already stored keep the
// old one.
bool EngineSetScaler(std::uint32_t scale) {
  if (scale < 1 || scale > 256) return false;
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.scaler = scale;
  return true;
}

bool EngineSetPanSeparation(std::uint32_t percent) {
  if (percent > 100) return false;
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.panSeparation = percent;
  gEngine.player.SetPanSeparation(static_cast<int>(percent));
  return true;
}

std::uint32_t EngineVolume() {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  return gEngine.volume;
}

bool EngineSetVolume(std::uint32_t volume) {
  if (volume > 100) return false;
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.volume = volume;
  return true;
}

bool EnginePlay(std::uint32_t position, int /*flags*/, bool reset) {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  if (!gEngine.module) return false;
  // flags is ignored; the position is unpacked the way Pack packs it.
  const int order = static_cast<int>(position & 0xFFFFu);
  const int row = static_cast<int>((position >> 16) / gEngine.scaler);
  if (!gEngine.player.SetPosition(order, row, reset)) return false;
  // Chosen so that playerFrameBase plus the player's rendered count equals framesOut now,
  // anchoring later row marks to the output stream.
  gEngine.playerFrameBase = gEngine.framesOut - gEngine.player.framesRendered();
  ClearMarks();
  // The starting row is marked at the first frame this play will output.
  AddMark(gEngine.framesOut, Pack(order, row));
  gEngine.playStartFrame = gEngine.framesOut;
  gEngine.playing = true;
  return true;
}

std::uint32_t EngineHeardPosition(std::uint64_t heardFrames) {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  return HeardLocked(heardFrames);
}

std::uint64_t EnginePlayStartFrame() {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  return gEngine.playStartFrame;
}

// False only without a module; already stopped, it returns true and changes nothing.
bool EngineStop(std::uint64_t heardFrames) {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  if (!gEngine.module) return false;
  if (!gEngine.playing) return true;
  gEngine.stoppedPosition = HeardLocked(heardFrames);
  gEngine.playing = false;
  ClearMarks();
  // What was rendered ahead of the heard row is dropped: the next play starts
  // from the row that was stopped.
  gEngine.player.SetPosition(static_cast<int>(gEngine.stoppedPosition & 0xFFFFu),
                             static_cast<int>((gEngine.stoppedPosition >> 16) / gEngine.scaler), false);
  // Sounding notes are cut; while stopped, EngineRender still mixes them so they fade out.
  gEngine.player.CutAll();
  return true;
}

void EngineReset() {
  std::lock_guard<std::mutex> guard(gEngine.lock);
  gEngine.initialised = false;
  gEngine.settings = EngineSettings{};
  gEngine.module.reset();
  // 44100 here matches the rate of the default EngineSettings set just above.
  gEngine.player.Start(nullptr, 44100);
  gEngine.loadError.clear();
  gEngine.playing = false;
  gEngine.stoppedPosition = 0;
  gEngine.volume = 100;
  gEngine.panSeparation = 100;
  gEngine.scaler = 1;
  gEngine.interpolation = engine::Interpolation::kCubic;
  gEngine.framesOut = 0;
  gEngine.playerFrameBase = 0;
  gEngine.playStartFrame = 0;
  ClearMarks();
}
