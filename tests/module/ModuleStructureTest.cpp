// Walks assets/content/module.xm byte by byte, without the XM writer, and
// checks the layout the demo relies on: every header value, the pattern and
// sample sizes, the timing commands, and that the walk ends at the last byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadModule() {
  std::ifstream in(POMELIRA_SOURCE_DIR "/assets/content/module.xm", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : b_(bytes) {}
  size_t At() const { return at_; }
  void Seek(size_t at) { at_ = at; }
  bool Has(size_t n) const { return at_ + n <= b_.size(); }
  uint8_t U8() { return Has(1) ? b_[at_++] : Overrun(); }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
  std::string Text(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(U8()));
    return s;
  }
  bool overrun = false;

 private:
  uint8_t Overrun() {
    overrun = true;
    return 0;
  }
  const std::vector<uint8_t>& b_;
  size_t at_ = 0;
};

struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};
using Rows = std::vector<std::vector<Cell>>;

constexpr uint8_t kSetSpeed = 0x0F;

// Decodes one pattern's packed data; fails the test when it does not hold
// exactly rows x 4 cells.
Rows DecodePattern(Reader& r, uint16_t rows, uint16_t packedBytes) {
  const size_t end = r.At() + packedBytes;
  Rows out(rows, std::vector<Cell>(4));
  for (auto& row : out) {
    for (Cell& c : row) {
      uint8_t first = r.U8();
      if (first & 0x80) {
        if (first & 0x01) c.note = r.U8();
        if (first & 0x02) c.instrument = r.U8();
        if (first & 0x04) c.volume = r.U8();
        if (first & 0x08) c.effect = r.U8();
        if (first & 0x10) c.param = r.U8();
      } else {
        c = {first, r.U8(), r.U8(), r.U8(), r.U8()};
      }
    }
  }
  EXPECT_EQ(r.At(), end) << "packed size does not match the cells";
  r.Seek(end);
  return out;
}

struct Walk {
  std::vector<uint8_t> orders;
  std::vector<Rows> patterns;
  size_t patternBytes = 0;
  size_t sampleBytes = 0;
  size_t end = 0;
};

class ModuleStructure : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_ = ReadModule();
    ASSERT_FALSE(bytes_.empty()) << "assets/content/module.xm is missing";
  }
  static std::vector<uint8_t> bytes_;
};
std::vector<uint8_t> ModuleStructure::bytes_;

TEST_F(ModuleStructure, HeaderHasEveryValue) {
  Reader r(bytes_);
  EXPECT_EQ(r.Text(17), "Extended Module: ");
  EXPECT_EQ(r.Text(20), std::string("Pomelira") + std::string(12, ' '));  // as FT2 pads it
  EXPECT_EQ(r.U8(), 0x1A);
  EXPECT_EQ(r.Text(20), "FastTracker v2.00   ");
  const struct {
    const char* field;
    uint32_t value;
    int size;
  } fields[] = {{"version", 0x0104, 2},  {"header size", 276, 4}, {"song length", 22, 2},
                {"restart", 0, 2},       {"channels", 4, 2},      {"patterns", 17, 2},
                {"instruments", 29, 2},  {"flags", 0, 2},         {"speed", 6, 2},
                {"tempo", 125, 2}};
  for (const auto& f : fields) EXPECT_EQ(f.size == 2 ? r.U16() : r.U32(), f.value) << f.field;
  EXPECT_EQ(r.At(), 80u);
  for (int i = 0; i < 256; ++i) {
    uint8_t order = r.U8();
    if (i < 22) {
      EXPECT_LT(order, 17) << "order " << i;
    } else {
      EXPECT_EQ(order, 0) << "unused order table entry " << i;
    }
  }
  EXPECT_FALSE(r.overrun);
}

Walk WalkModule(const std::vector<uint8_t>& bytes) {
  Walk w;
  Reader r(bytes);
  r.Seek(80);
  for (int i = 0; i < 22; ++i) w.orders.push_back(r.U8());
  r.Seek(336);
  for (int p = 0; p < 17; ++p) {
    const size_t start = r.At();
    EXPECT_EQ(r.U32(), 9u) << "pattern " << p << " header";
    EXPECT_EQ(r.U8(), 0) << "pattern " << p << " packing type";
    uint16_t rows = r.U16();
    EXPECT_EQ(rows, 64) << "pattern " << p;
    uint16_t packed = r.U16();
    w.patterns.push_back(DecodePattern(r, rows, packed));
    w.patternBytes += r.At() - start;
  }
  for (int i = 1; i <= 29; ++i) {
    const size_t start = r.At();
    const bool sampled = i <= 12;
    EXPECT_EQ(r.U32(), sampled ? 263u : 33u) << "instrument " << i;
    r.Text(22);
    r.U8();
    EXPECT_EQ(r.U16(), sampled ? 1 : 0) << "instrument " << i << " samples";
    EXPECT_EQ(r.U32(), 40u) << "instrument " << i << " sample header size";
    r.Seek(start + (sampled ? 263 : 33));
    if (!sampled) continue;
    uint32_t length = r.U32(), loopStart = r.U32(), loopLength = r.U32();
    r.U8();  // volume
    r.U8();  // finetune
    uint8_t type = r.U8();
    EXPECT_EQ(type & 0x10, 0) << "instrument " << i << " is not 8-bit";
    if (type & 0x03) {
      EXPECT_LE(static_cast<uint64_t>(loopStart) + loopLength, length) << "instrument " << i;
    }
    r.Seek(r.At() + 2);  // panning, relative note
    // FT2 keeps the name's length before the name and pads it with spaces;
    // players that find neither take the file for another tracker's.
    uint8_t nameLength = r.U8();
    std::string name = r.Text(22);
    EXPECT_GT(nameLength, 0) << "instrument " << i;
    EXPECT_EQ(name.find_last_not_of(' ') + 1, nameLength) << "instrument " << i << ": " << name;
    EXPECT_EQ(name.find('\0'), std::string::npos) << "instrument " << i << ": " << name;
    w.sampleBytes += length;
    r.Seek(r.At() + length);
  }
  EXPECT_FALSE(r.overrun);
  w.end = r.At();
  return w;
}

TEST_F(ModuleStructure, WalkAddsUpToTheWholeFile) {
  Walk w = WalkModule(bytes_);
  EXPECT_EQ(w.patternBytes, 7559u);
  EXPECT_EQ(w.sampleBytes, 237048u);
  EXPECT_EQ(w.end, 249140u);
  EXPECT_EQ(bytes_.size(), 249140u);
}

TEST_F(ModuleStructure, TimingIsSetOnceAndNeverJumps) {
  Walk w = WalkModule(bytes_);
  ASSERT_EQ(w.patterns.size(), 17u);
  const uint8_t first = w.orders[0];
  for (size_t p = 0; p < w.patterns.size(); ++p) {
    int speed4AtRow0 = 0, tempo139AtRow0 = 0;
    for (size_t row = 0; row < 64; ++row) {
      for (const Cell& c : w.patterns[p][row]) {
        EXPECT_NE(c.effect, 0x0B) << "position jump in pattern " << p;
        EXPECT_NE(c.effect, 0x0D) << "pattern break in pattern " << p;
        if (c.effect == 0x0E) {
          EXPECT_NE(c.param >> 4, 0x6) << "pattern loop in pattern " << p;
          EXPECT_NE(c.param >> 4, 0xE) << "pattern delay in pattern " << p;
        }
        if (c.effect != kSetSpeed) continue;
        EXPECT_EQ(row, 0u) << "speed or tempo change inside pattern " << p;
        speed4AtRow0 += c.param == 4;
        tempo139AtRow0 += c.param == 139;
        EXPECT_TRUE(c.param == 4 || (c.param == 139 && p == first)) << "pattern " << p;
      }
    }
    EXPECT_EQ(speed4AtRow0, 1) << "pattern " << p;
    EXPECT_EQ(tempo139AtRow0, p == first ? 1 : 0) << "pattern " << p;
  }
}

TEST_F(ModuleStructure, SamplesStartAndLoopWithoutClicks) {
  Reader r(bytes_);
  r.Seek(336);
  for (int p = 0; p < 17; ++p) {
    r.Seek(r.At() + 7);
    uint16_t packed = r.U16();
    r.Seek(r.At() + packed);
  }
  for (int i = 1; i <= 12; ++i) {
    r.Seek(r.At() + 263);
    uint32_t length = r.U32(), loopStart = r.U32(), loopLength = r.U32();
    r.Seek(r.At() + 2);
    bool looped = (r.U8() & 0x03) != 0;
    r.Seek(r.At() + 3 + 22);
    std::vector<int> s;
    int value = 0;
    for (uint32_t k = 0; k < length; ++k) {
      value = static_cast<int8_t>(static_cast<uint8_t>(value + r.U8()));
      s.push_back(value);
    }
    ASSERT_FALSE(r.overrun);
    int largestStep = 0;
    for (size_t k = 1; k < s.size(); ++k) largestStep = std::max(largestStep, std::abs(s[k] - s[k - 1]));
    EXPECT_LE(std::abs(s.front()), 4) << "instrument " << i << " starts with a step";
    if (looped) {
      int seam = std::abs(s[loopStart] - s[loopStart + loopLength - 1]);
      EXPECT_LE(seam, largestStep) << "instrument " << i << " loop seam";
      EXPECT_LE(std::abs(s[loopStart + loopLength - 1] - s[loopStart - (loopStart ? 1 : 0)]), 6)
          << "instrument " << i << " loop end differs from the frame before the loop";
    } else {
      EXPECT_LE(std::abs(s.back()), 2) << "instrument " << i << " ends with a step";
    }
  }
}

}  // namespace
