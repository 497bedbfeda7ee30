#include "tools/xm/XmWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return U16At(b, at) | static_cast<uint32_t>(U16At(b, at + 2)) << 16;
}

xm::Sample SampleOf(std::vector<int16_t> frames) {
  xm::Sample s;
  s.frames = std::move(frames);
  return s;
}

xm::Sample LoopedSample(std::vector<int16_t> frames, xm::LoopType loop, uint32_t start,
                        uint32_t length) {
  xm::Sample s = SampleOf(std::move(frames));
  s.loop = loop;
  s.loopStart = start;
  s.loopLength = length;
  return s;
}

xm::Instrument InstrumentOf(std::vector<xm::Sample> samples, uint32_t headerSize = 0) {
  xm::Instrument in;
  in.samples = std::move(samples);
  in.headerSize = headerSize;
  return in;
}

xm::Module OneChannelModule() {
  xm::Module m;
  m.name = "unit";
  m.trackerName = "writer";
  m.channels = 1;
  m.orders = {0};
  m.patterns.push_back(xm::Pattern::Empty(2, 1));
  return m;
}

TEST(XmNote, ParsesTrackerNotation) {
  const struct {
    const char* text;
    uint8_t value;
  } cases[] = {{"C-0", 1}, {"C-4", 49}, {"C#4", 50}, {"Db4", 50}, {"A-4", 58},
               {"B-7", 96}, {"===", 97}, {"off", 97}, {"---", 0}};
  for (const auto& c : cases) EXPECT_EQ(xm::Note(c.text), c.value) << c.text;
  for (const char* bad : {"H-4", "C-8", "C4", "", "c-4"})
    EXPECT_THROW(xm::Note(bad), xm::XmWriteError) << bad;
}

TEST(XmWriter, HeaderFieldsAtTheirOffsets) {
  xm::Module m = OneChannelModule();
  m.orders = {0, 0, 0};
  m.restart = 1;
  m.linearFrequencies = false;
  m.speed = 3;
  m.tempo = 150;
  std::vector<uint8_t> b = xm::WriteModule(m);
  ASSERT_EQ(b.size(), xm::ModuleBytes(m));
  // FT2 pads the module and tracker names with spaces.
  EXPECT_EQ(std::memcmp(b.data(), "Extended Module: unit                ", 37), 0);
  EXPECT_EQ(b[37], 0x1A);
  EXPECT_EQ(std::memcmp(&b[38], "writer              ", 20), 0);
  EXPECT_EQ(U16At(b, 58), 0x0104);
  EXPECT_EQ(U32At(b, 60), 276u);
  EXPECT_EQ(U16At(b, 64), 3);   // song length
  EXPECT_EQ(U16At(b, 66), 1);   // restart
  EXPECT_EQ(U16At(b, 68), 1);   // channels
  EXPECT_EQ(U16At(b, 70), 1);   // patterns
  EXPECT_EQ(U16At(b, 72), 0);   // instruments
  EXPECT_EQ(U16At(b, 74), 0);   // Amiga table
  EXPECT_EQ(U16At(b, 76), 3);
  EXPECT_EQ(U16At(b, 78), 150);
  EXPECT_EQ(U32At(b, 336), 9u);  // first pattern header right after the order table
}

TEST(XmWriter, CellPackingSizesAndBytes) {
  const struct {
    xm::Cell cell;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{}, {0x80}},
      {{.note = 49}, {0x81, 49}},
      {{.instrument = 2, .param = 0x30}, {0x92, 2, 0x30}},
      {{49, 1, 0x40, 0x0F, 4}, {49, 1, 0x40, 0x0F, 4}},
      {{.note = 49, .packing = xm::CellPacking::Raw}, {49, 0, 0, 0, 0}},
      {{.effect = 0x0C, .packing = xm::CellPacking::AllFields}, {0x9F, 0, 0, 0, 0x0C, 0}},
  };
  for (const auto& c : cases) {
    xm::Module m = OneChannelModule();
    m.patterns[0].rows = 1;
    m.patterns[0].cells = {c.cell};
    std::vector<uint8_t> b = xm::WriteModule(m);
    EXPECT_EQ(xm::CellBytes(c.cell), c.bytes.size());
    EXPECT_EQ(U16At(b, 336 + 7), c.bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 345, b.end()), c.bytes);
  }
}

TEST(XmWriter, EmptyPatternCanBeStoredWithoutData) {
  xm::Module m = OneChannelModule();
  EXPECT_EQ(xm::PatternBytes(m.patterns[0]), 9u + 2u);
  m.patterns[0].emptyAsNoData = true;
  std::vector<uint8_t> b = xm::WriteModule(m);
  EXPECT_EQ(b.size(), 336u + 9u);
  EXPECT_EQ(U16At(b, 336 + 5), 2);  // rows
  EXPECT_EQ(U16At(b, 336 + 7), 0);  // no packed data
}

TEST(XmWriter, InstrumentWithDeltaCodedSamples) {
  xm::Module m = OneChannelModule();
  m.patterns[0].emptyAsNoData = true;
  xm::Instrument& in = m.instruments.emplace_back();
  in.name = "inst";
  in.keymap[0] = 1;
  in.volumeEnvelope.points = {{0, 64}, {10, 0}};
  in.volumeEnvelope.enabled = true;
  in.volumeEnvelope.sustain = true;
  in.fadeout = 0x1234;
  xm::Sample eight = LoopedSample({10, -20, 127, -128}, xm::LoopType::Forward, 1, 3);
  eight.finetune = -16;
  eight.relativeNote = 12;
  eight.name = "eight";
  in.samples.push_back(eight);
  xm::Sample sixteen = LoopedSample({1000, -1000}, xm::LoopType::PingPong, 0, 2);
  sixteen.sixteenBit = true;
  in.samples.push_back(sixteen);
  std::vector<uint8_t> b = xm::WriteModule(m);
  const size_t at = 336 + 9;
  ASSERT_EQ(b.size(), at + 263 + 2 * 40 + 4 + 4);
  EXPECT_EQ(U32At(b, at), 263u);
  EXPECT_EQ(U16At(b, at + 27), 2);        // samples
  EXPECT_EQ(U32At(b, at + 29), 40u);      // sample header size
  EXPECT_EQ(b[at + 33], 1);               // keymap[0]
  EXPECT_EQ(U16At(b, at + 129 + 4), 10);  // second volume point's tick
  EXPECT_EQ(b[at + 225], 2);              // volume points
  EXPECT_EQ(b[at + 233], 3);              // on + sustain
  EXPECT_EQ(U16At(b, at + 239), 0x1234);
  const size_t s0 = at + 263, s1 = s0 + 40, data = s1 + 40;
  EXPECT_EQ(U32At(b, s0), 4u);
  EXPECT_EQ(U32At(b, s0 + 4), 1u);
  EXPECT_EQ(U32At(b, s0 + 8), 3u);
  EXPECT_EQ(static_cast<int8_t>(b[s0 + 13]), -16);
  EXPECT_EQ(b[s0 + 14], 0x01);
  EXPECT_EQ(b[s0 + 16], 12);
  // FT2's marks: the sample name's length before it, spaces after it; the
  // instrument name zero-filled.
  EXPECT_EQ(b[s0 + 17], 5);
  EXPECT_EQ(std::memcmp(&b[s0 + 18], "eight                 ", 22), 0);
  EXPECT_EQ(b[s1 + 17], 0);
  EXPECT_EQ(std::memcmp(&b[s1 + 18], std::string(22, ' ').c_str(), 22), 0);
  EXPECT_EQ(std::memcmp(&b[at + 4], "inst\0\0", 6), 0);
  EXPECT_EQ(U32At(b, s1), 4u);       // 16-bit: lengths in bytes
  EXPECT_EQ(U32At(b, s1 + 8), 4u);
  EXPECT_EQ(b[s1 + 14], 0x12);
  // Deltas wrap in their width: 10, -30, 147 -> -109, -255 -> 1.
  const std::vector<uint8_t> expected = {10, 0xE2, 0x93, 0x01, 0xE8, 0x03, 0x30, 0xF8};
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + data, b.end()), expected);
}

TEST(XmWriter, HeaderSizesCutOrExtend) {
  xm::Module m = OneChannelModule();
  m.patterns[0].emptyAsNoData = true;
  m.patterns[0].headerSize = 12;
  m.instruments.emplace_back();                      // 33 bytes
  m.instruments.push_back(InstrumentOf({}, 29));      // cut after the sample count
  m.instruments.push_back(InstrumentOf({SampleOf({1})}, 300));
  m.instruments[2].sampleHeaderSize = 44;
  std::vector<uint8_t> b = xm::WriteModule(m);
  EXPECT_EQ(b.size(), 336u + 12 + 33 + 29 + 300 + 44 + 1);
  EXPECT_EQ(b.size(), xm::ModuleBytes(m));
  EXPECT_EQ(U32At(b, 336 + 12), 33u);
  EXPECT_EQ(U32At(b, 336 + 12 + 33), 29u);
  EXPECT_EQ(U32At(b, 336 + 12 + 33 + 29 + 29), 44u);
}

TEST(XmWriter, RefusesDescriptionsItCannotStore) {
  const struct {
    const char* what;
    void (*spoil)(xm::Module&);
  } cases[] = {
      {"long name", [](xm::Module& m) { m.name = std::string(21, 'x'); }},
      {"no orders", [](xm::Module& m) { m.orders.clear(); }},
      {"cell count", [](xm::Module& m) { m.patterns[0].cells.pop_back(); }},
      {"channel mismatch", [](xm::Module& m) { m.patterns[0] = xm::Pattern::Empty(2, 2); }},
      {"note", [](xm::Module& m) { m.patterns[0].cells[0].note = 98; }},
      {"8-bit range", [](xm::Module& m) { m.instruments.push_back(InstrumentOf({SampleOf({200})})); }},
      {"loop past end",
       [](xm::Module& m) {
         m.instruments.push_back(
             InstrumentOf({LoopedSample({0, 0}, xm::LoopType::Forward, 1, 2)}));
       }},
      {"empty loop",
       [](xm::Module& m) {
         m.instruments.push_back(
             InstrumentOf({LoopedSample({0, 0}, xm::LoopType::Forward, 0, 0)}));
       }},
      {"17 samples",
       [](xm::Module& m) { m.instruments.push_back(InstrumentOf(std::vector<xm::Sample>(17))); }},
      {"instrument header below 29",
       [](xm::Module& m) { m.instruments.push_back(InstrumentOf({}, 28)); }},
      {"13 points",
       [](xm::Module& m) {
         m.instruments.emplace_back().volumeEnvelope.points.resize(13);
       }},
      {"short sample header", [](xm::Module& m) { m.instruments.emplace_back().sampleHeaderSize = 39; }},
  };
  for (const auto& c : cases) {
    xm::Module m = OneChannelModule();
    c.spoil(m);
    EXPECT_THROW(xm::WriteModule(m), xm::XmWriteError) << c.what;
  }
}

}  // namespace
