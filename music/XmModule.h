// A loaded XM module in the form the replayer and mixer use: samples decoded to
// 16-bit PCM, patterns unpacked to plain cells.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kMaxChannels = 32;
inline constexpr int kMaxOrders = 256;
inline constexpr int kMaxInstruments = 128;
inline constexpr int kMaxSamplesPerInstrument = 16;
inline constexpr int kNoteKeyOff = 97;
// Every sample's frames in Module::sampleData have these many guard frames
// before and after them, for the interpolation's neighbours.
inline constexpr std::uint32_t kGuardFramesBefore = 2;
inline constexpr std::uint32_t kGuardFramesAfter = 4;

struct Cell {
  std::uint8_t note = 0;        // 0 none, 1..96, 97 key off
  std::uint8_t instrument = 0;  // 0 none, 1..128
  std::uint8_t volume = 0;      // volume column byte
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

struct Pattern {
  int rows = 64;
  std::vector<Cell> cells;  // rows * channels; empty = all rows empty
};

enum class LoopType : std::uint8_t { kNone, kForward, kPingPong };

struct Sample {
  std::uint32_t length = 0;  // in sample frames
  std::uint32_t loopStart = 0;
  std::uint32_t loopLength = 0;
  LoopType loop = LoopType::kNone;
  std::uint8_t volume = 0;  // 0..64
  std::int8_t finetune = 0;
  std::uint8_t panning = 128;
  std::int8_t relativeNote = 0;
  std::uint32_t dataOffset = 0;  // into Module::sampleData
};

struct EnvelopePoint {
  std::uint16_t tick = 0;
  std::uint16_t value = 0;
};

struct Envelope {
  std::array<EnvelopePoint, 12> points{};
  int count = 0;
  int sustain = 0;
  int loopStart = 0;
  int loopEnd = 0;
  bool enabled = false;
  bool sustainEnabled = false;
  bool loopEnabled = false;
};

struct Instrument {
  std::array<std::uint8_t, 96> sampleForNote{};
  Envelope volumeEnvelope;
  Envelope panningEnvelope;
  std::uint8_t vibratoType = 0;
  std::uint8_t vibratoSweep = 0;
  std::uint8_t vibratoDepth = 0;
  std::uint8_t vibratoRate = 0;
  std::uint16_t fadeout = 0;
  std::vector<Sample> samples;
};

struct Module {
  std::string name;
  int channels = 0;
  int songLength = 0;
  int restartPosition = 0;
  bool linearFrequencies = true;
  int initialSpeed = 6;
  int initialTempo = 125;
  std::array<std::uint8_t, kMaxOrders> orders{};
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;  // index 0 = instrument 1
  std::vector<std::int16_t> sampleData;
  std::uint32_t byteLength = 0;  // how many bytes of the source the module took

  const Cell* CellAt(int pattern, int row, int channel) const;
  int RowsOf(int pattern) const;
};

}  // namespace engine
