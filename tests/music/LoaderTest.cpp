#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/XmLoader.h"
#include "tests/music/TestModules.h"

namespace {

engine::LoadResult Load(const std::vector<uint8_t>& bytes, engine::Module& out) {
  return engine::LoadModule(bytes.data(), bytes.size(), out);
}

xm::Module WithSamples() {
  xm::Module m = testmod::Blank(2, 4);
  m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0x40, 0, 0};
  m.patterns[0].At(1, 1) = {xm::kKeyOff, 0, 0, 0x0F, 0x80};
  m.instruments.push_back(testmod::SquareInstrument(false));
  m.instruments.push_back(testmod::SquareInstrument(true));
  m.instruments[1].samples[0].loop = xm::LoopType::PingPong;
  m.instruments[1].samples[0].loopStart = 4;
  m.instruments[1].samples[0].loopLength = 20;
  return m;
}

TEST(XmLoader, ReadsPatternsInstrumentsAndDecodesBothSampleWidths) {
  const auto bytes = testmod::Bytes(WithSamples());
  engine::Module m;
  ASSERT_TRUE(Load(bytes, m).ok);
  EXPECT_EQ(m.channels, 2);
  EXPECT_EQ(m.byteLength, bytes.size());
  const engine::Cell* c = m.CellAt(0, 0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->note, xm::Note("C-4"));
  EXPECT_EQ(c->instrument, 1);
  EXPECT_EQ(c->volume, 0x40);
  EXPECT_EQ(m.CellAt(0, 1, 1)->note, engine::kNoteKeyOff);
  EXPECT_EQ(m.CellAt(0, 1, 1)->param, 0x80);
  ASSERT_EQ(m.instruments.size(), 2u);
  const engine::Sample& s8 = m.instruments[0].samples[0];
  const engine::Sample& s16 = m.instruments[1].samples[0];
  EXPECT_EQ(s8.length, 32u);
  EXPECT_EQ(m.sampleData[s8.dataOffset], 100 * 256);
  EXPECT_EQ(m.sampleData[s8.dataOffset + 16], -100 * 256);
  EXPECT_EQ(s16.length, 24u) << "a looped sample ends at its loop end";
  EXPECT_EQ(m.sampleData[s16.dataOffset + 1], 20000);
  EXPECT_EQ(m.sampleData[s16.dataOffset + 23], -20000);
  // Guard frames after the end repeat what playback meets next: the forward
  // loop's start, the ping-pong loop's way back.
  EXPECT_EQ(m.sampleData[s8.dataOffset + 32], m.sampleData[s8.dataOffset]);
  EXPECT_EQ(m.sampleData[s16.dataOffset + 24], m.sampleData[s16.dataOffset + 23]);
  EXPECT_EQ(m.sampleData[s16.dataOffset + 25], m.sampleData[s16.dataOffset + 22]);
  EXPECT_EQ(s16.loop, engine::LoopType::kPingPong);
  EXPECT_EQ(s16.loopStart, 4u);
  EXPECT_EQ(s16.loopLength, 20u);
}

TEST(XmLoader, HonoursUnusualHeaderSizesAndEmptyPatterns) {
  xm::Module m = WithSamples();
  m.headerSize = 300;
  m.patterns[0].headerSize = 12;
  m.instruments[0].sampleHeaderSize = 48;
  m.instruments[1].headerSize = 300;
  m.patterns.push_back(xm::Pattern::Empty(32, 2));
  m.patterns[1].emptyAsNoData = true;
  m.orders = {0, 1, 5};  // order 2 names a pattern that was never saved
  engine::Module out;
  ASSERT_TRUE(Load(testmod::Bytes(m), out).ok) << Load(testmod::Bytes(m), out).error;
  EXPECT_EQ(out.RowsOf(1), 32);
  EXPECT_EQ(out.CellAt(1, 0, 0), nullptr);
  EXPECT_EQ(out.RowsOf(5), 64);
  EXPECT_EQ(out.instruments[0].samples[0].length, 32u);
  EXPECT_EQ(out.instruments[1].samples[0].loopLength, 20u);
}

TEST(XmLoader, ReadsNothingPastTheGivenLengthAndReportsWhereTheModuleEnds) {
  auto bytes = testmod::Bytes(WithSamples());
  const size_t size = bytes.size();
  bytes.resize(size + 100, 0xEE);  // what follows the module (the picture bank in the demo)
  engine::Module out;
  ASSERT_TRUE(engine::LoadModule(bytes.data(), bytes.size(), out).ok);
  EXPECT_EQ(out.byteLength, size);
  EXPECT_FALSE(engine::LoadModule(bytes.data(), size - 1, out).ok);
}

struct Malformed {
  const char* what;
  void (*damage)(std::vector<uint8_t>&);
  const char* reason;
};

TEST(XmLoader, RefusesMalformedModulesWithAReason) {
  const Malformed cases[] = {
      {"signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "signature"},
      {"too short", [](std::vector<uint8_t>& b) { b.resize(70); }, "shorter"},
      {"no channels", [](std::vector<uint8_t>& b) { b[68] = 0; b[69] = 0; }, "channel"},
      {"33 channels", [](std::vector<uint8_t>& b) { b[68] = 33; }, "channel"},
      {"song length 0", [](std::vector<uint8_t>& b) { b[64] = 0; b[65] = 0; }, "song length"},
      {"header size past the end", [](std::vector<uint8_t>& b) { b[62] = 0x7F; }, "header truncated"},
      {"pattern rows 0", [](std::vector<uint8_t>& b) { b[60 + 276 + 5] = 0; }, "row count"},
      {"packed size past the end", [](std::vector<uint8_t>& b) { b[60 + 276 + 8] = 0xF0; }, "truncated"},
      {"sample data cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "sample 1 data truncated"},
      {"17 samples", [](std::vector<uint8_t>& b) { b[b.size() - 64 - 40 - 263 + 27] = 17; }, "more than 16"},
  };
  const auto good = testmod::Bytes(WithSamples());
  for (const Malformed& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    engine::Module out;
    const engine::LoadResult r = Load(bytes, out);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(XmLoader, SurvivesEveryTruncation) {
  const auto good = testmod::Bytes(WithSamples());
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    engine::Module out;
    EXPECT_FALSE(Load(cut, out).ok) << n;
  }
}

}  // namespace
