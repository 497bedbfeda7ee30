// XmWriter: turns a plain C++ description of an XM module into its bytes.
//
// The description mirrors the file: a header, the order table, patterns of
// rows x channels cells, and instruments with 0..16 samples. Everything the
// file stores is a field here, so a caller can build ordinary modules, odd
// ones for loader tests (unusual header sizes, empty patterns, ping-pong
// loops, 16-bit samples) and modules of an exact size.
//
// Sizes are under the caller's control:
//   - header sizes (module, instrument, sample) are fields; a larger value
//     writes zero-filled reserved bytes, a smaller instrument header cuts the
//     instrument's fields at that length, as the format allows;
//   - each cell chooses how it is packed (see CellPacking);
//   - a pattern whose cells are all empty can be stored with no data at all;
//   - PatternBytes / InstrumentBytes / ModuleBytes give sizes without writing.
//
// Names are written as FastTracker 2 writes them: the module, tracker and
// sample names padded with spaces, instrument names with zero bytes, and the
// byte after a sample's relative note holding the length of its name. Other
// players tell an FT2 file from other trackers' by these marks and mix it by
// FT2's rules.
//
// Sample data is given as plain values (not deltas); the writer delta-codes
// it. Loop positions and lengths are in sample frames, also for 16-bit data.
//
// Errors in the description (a cell count that does not match rows x
// channels, a name longer than its field, a loop outside its sample, an 8-bit
// value out of range, ...) throw XmWriteError with a readable message;
// nothing is written half.
//
// Usage:
//   xm::Module m;
//   m.name = "test"; m.channels = 2;
//   m.orders = {0};
//   xm::Pattern& p = m.patterns.emplace_back(xm::Pattern::Empty(64, 2));
//   p.At(0, 0) = {xm::Note("C-4"), 1, 0, 0x0F, 0x06};   // C-4, instrument 1, speed 6
//   xm::Instrument& in = m.instruments.emplace_back();
//   in.keymap.fill(0);                                   // every note plays sample 0
//   xm::Sample& s = in.samples.emplace_back();
//   s.frames = {0, 40, 80, 40, 0, -40, -80, -40};
//   s.loop = xm::LoopType::Forward;
//   s.loopLength = 8;
//   std::vector<uint8_t> bytes = xm::WriteModule(m);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xm {

struct XmWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Note values as XM stores them: 1 = C-0 .. 96 = B-7, 97 = key off, 0 = none.
inline constexpr uint8_t kNoNote = 0;
inline constexpr uint8_t kKeyOff = 97;

// "C-4", "C#4", "Db4", "B-7", "===" or "off" (key off), "---" (no note).
// Throws XmWriteError for anything else.
uint8_t Note(std::string_view text);

// How one cell is stored in a packed pattern.
enum class CellPacking : uint8_t {
  Auto,       // the shortest form: a mask byte and the non-zero fields, or the
              // 5 raw bytes when all five fields are present (1..5 bytes)
  Raw,        // always the 5 raw bytes (note, instrument, volume, effect, param)
  AllFields,  // mask byte with all five bits and all five fields (6 bytes)
};

struct Cell {
  uint8_t note = kNoNote;
  uint8_t instrument = 0;  // 1-based, 0 = none
  uint8_t volume = 0;      // volume column byte (0x10..0x50 = set volume 0..64, ...)
  uint8_t effect = 0;
  uint8_t param = 0;
  CellPacking packing = CellPacking::Auto;

  bool IsEmpty() const { return (note | instrument | volume | effect | param) == 0; }
};

struct Pattern {
  uint16_t rows = 64;          // 1..256
  uint16_t channels = 4;       // must equal the module's channel count
  std::vector<Cell> cells;     // row-major: cells[row * channels + channel]
  uint32_t headerSize = 9;     // >= 9; extra bytes are written as zeros
  bool emptyAsNoData = false;  // all cells empty: store a packed size of 0

  static Pattern Empty(uint16_t rows, uint16_t channels);
  Cell& At(unsigned row, unsigned channel) {
    return cells.at(static_cast<size_t>(row) * channels + channel);
  }
  const Cell& At(unsigned row, unsigned channel) const {
    return cells.at(static_cast<size_t>(row) * channels + channel);
  }
};

enum class LoopType : uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
  std::vector<int16_t> frames;  // plain values; -128..127 when 8-bit
  bool sixteenBit = false;
  LoopType loop = LoopType::None;
  uint32_t loopStart = 0;   // in frames
  uint32_t loopLength = 0;  // in frames; must be > 0 for a loop
  uint8_t volume = 64;      // 0..64
  int8_t finetune = 0;      // -128..127 (1/128 semitone)
  uint8_t panning = 128;
  int8_t relativeNote = 0;  // semitones; 0 plays C-4 at 8363 Hz
  std::string name;         // up to 22 characters
  // The byte after relativeNote; unset = the name's length, as FT2 writes it.
  std::optional<uint8_t> reserved;
};

struct Envelope {
  struct Point {
    uint16_t tick;
    uint16_t value;  // 0..64
  };
  std::vector<Point> points;  // up to 12
  bool enabled = false;
  bool sustain = false;
  bool loop = false;
  uint8_t sustainPoint = 0;
  uint8_t loopStart = 0;
  uint8_t loopEnd = 0;
};

struct Instrument {
  std::string name;  // up to 22 characters
  uint8_t type = 0;
  std::vector<Sample> samples;  // 0..16
  // Header size as stored. 0 = the usual: 263 with samples, 33 without
  // (the fixed part and the sample header size field, nothing more).
  uint32_t headerSize = 0;
  uint32_t sampleHeaderSize = 40;  // >= 40; extra bytes are written as zeros
  std::array<uint8_t, 96> keymap{};  // sample index per note
  Envelope volumeEnvelope;
  Envelope panningEnvelope;
  uint8_t vibratoType = 0;
  uint8_t vibratoSweep = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoRate = 0;
  uint16_t fadeout = 0;
};

struct Module {
  std::string name;                  // up to 20 characters
  std::string trackerName;           // up to 20 characters
  uint16_t version = 0x0104;
  uint32_t headerSize = 276;         // >= 20 + orders.size()
  uint16_t restart = 0;
  uint16_t channels = 4;
  bool linearFrequencies = true;     // flags bit 0; false = Amiga table
  uint16_t speed = 6;
  uint16_t tempo = 125;
  std::vector<uint8_t> orders;       // the song, 1..256 entries
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;  // up to 128
};

// Bytes one pattern takes in the file, header included.
size_t PatternBytes(const Pattern& pattern);
// Bytes of the packed cell data alone.
size_t PackedDataBytes(const Pattern& pattern);
// Bytes one cell takes with its packing choice.
size_t CellBytes(const Cell& cell);
// Bytes one instrument takes: header, sample headers and sample data.
size_t InstrumentBytes(const Instrument& instrument);
// Bytes the whole module takes.
size_t ModuleBytes(const Module& module);

std::vector<uint8_t> WriteModule(const Module& module);

}  // namespace xm
