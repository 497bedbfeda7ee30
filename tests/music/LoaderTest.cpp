/*
 * Loader tests on modules that testmod::Bytes serialises: patterns, instruments and both sample
 * widths decode, unusual header sizes and unsaved patterns load, nothing past the given length is
 * read, damaged headers are refused with a reason, and a cut-short file either loads what it holds
 * or is refused. Each test builds a module with WithSamples or CutSamples, serialises it, may
 * damage or truncate the bytes, and then inspects the loaded engine::Module.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "music/XmLoader.h"
#include "music/XmPlayer.h"
#include "tests/music/TestModules.h"

namespace {

// The whole vector is passed as the given length, so tests that need a shorter length call
// LoadModule directly.
engine::LoadResult Load(const std::vector<uint8_t>& bytes, engine::Module& out) {
  return engine::LoadModule(bytes.data(), bytes.size(), out);
}

// Cell (0,0) plays C-4 of instrument 1 at volume 0x40 and cell (1,1) holds a key-off with effect
// 0x0F, parameter 0x80; instrument 2's 16-bit sample gets a ping-pong loop from frame 4 over 20
// frames.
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
  // 8-bit frames are widened by a factor of 256, so a stored 100 reads back as 25600.
  EXPECT_EQ(m.sampleData[s8.dataOffset], 100 * 256);
  EXPECT_EQ(m.sampleData[s8.dataOffset + 16], -100 * 256);
  // Length is cut to loopStart + loopLength, 4 + 20 = 24.
  EXPECT_EQ(s16.length, 24u) << "a looped sample ends at its loop end";
  EXPECT_EQ(m.sampleData[s16.dataOffset + 1], 20000);
  EXPECT_EQ(m.sampleData[s16.dataOffset + 23], -20000);
  // Guard frames after the end repeat what playback meets next: the forward
  // loop's start, the ping-pong loop's way back.
  EXPECT_EQ(m.sampleData[s8.dataOffset + 32], m.sampleData[s8.dataOffset]);
  // A ping-pong loop turns back at its end, so guard frame 24 copies frame 23 and guard frame 25
  // copies frame 22.
  EXPECT_EQ(m.sampleData[s16.dataOffset + 24], m.sampleData[s16.dataOffset + 23]);
  EXPECT_EQ(m.sampleData[s16.dataOffset + 25], m.sampleData[s16.dataOffset + 22]);
  EXPECT_EQ(s16.loop, engine::LoopType::kPingPong);
  EXPECT_EQ(s16.loopStart, 4u);
  EXPECT_EQ(s16.loopLength, 20u);
}

TEST(XmLoader, HonoursUnusualHeaderSizesAndEmptyPatterns) {
  xm::Module m = WithSamples();
  // Each header is larger than the module needs, so the loader must skip ahead by the size each
  // header declares rather than by a fixed size.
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
  // A pattern saved with no data keeps its row count, but it has no cells to return.
  EXPECT_EQ(out.CellAt(1, 0, 0), nullptr);
  // A pattern that the order list names but that was never saved reads as 64 rows.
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
  // The 100 trailing bytes are not counted, so byteLength still marks where the module ends.
  EXPECT_EQ(out.byteLength, size);
  EXPECT_TRUE(out.instruments[1].samples[0].length > 0);
  // Cut inside the song header, the bytes after the given length do not rescue it.
  EXPECT_FALSE(engine::LoadModule(bytes.data(), 100, out).ok);
}

// The damage function edits a copy of the good bytes, and reason must appear as a substring of the
// loader's error.
struct Malformed {
  const char* what;
  void (*damage)(std::vector<uint8_t>&);
  const char* reason;
};

// The byte offsets in these lambdas follow the layout that testmod::Bytes writes for WithSamples,
// so changing that module moves them.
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
      {"instrument header cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 64 - 40 - 100); }, "instrument 2: header truncated"},
      {"sample header cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 64 - 10); }, "sample header truncated"},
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

// An unlooped 8-bit sample and a 16-bit one looped from frame 8 to its end,
// each played on its own channel.
xm::Module CutSamples() {
  // Each instrument has one 32-frame sample with values k*(i-16), where k is 3 for 8 bits and 700
  // for 16 bits. The 16-bit loop runs from frame 8 for 24 frames, up to frame 32.
  xm::Module m = testmod::Blank(2, 4);
  m.patterns[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0, 0};
  m.patterns[0].At(0, 1) = {xm::Note("C-5"), 2, 0, 0, 0};
  for (bool sixteen : {false, true}) {
    xm::Instrument in;
    in.keymap.fill(0);
    in.headerSize = 263;
    xm::Sample& smp = in.samples.emplace_back();
    smp.sixteenBit = sixteen;
    for (int i = 0; i < 32; ++i) smp.frames.push_back(static_cast<int16_t>((sixteen ? 700 : 3) * (i - 16)));
    if (sixteen) {
      smp.loop = xm::LoopType::Forward;
      smp.loopStart = 8;
      smp.loopLength = 24;
    }
    m.instruments.push_back(in);
  }
  return m;
}

// A download cut short: a cut inside sample data or between two instruments
// loads, with the frames that are there and silence after them (as the
// reference players play it); any other cut is refused with a reason. What
// loads also plays.
TEST(XmLoader, CutModulesLoadWhatIsThereOrAreRefused) {
  const auto bytes = testmod::Bytes(CutSamples());
  const size_t size = bytes.size();
  // Offsets are counted back from the end. The second sample's data is 32 frames * 2 bytes = 64,
  // and each instrument adds a 263-byte header and a 40-byte sample header. The first sample's
  // data is 32 one-byte frames.
  const size_t secondData = size - 64, secondStart = secondData - 40 - 263;
  const size_t firstData = secondStart - 32, firstStart = firstData - 40 - 263;
  engine::Module whole;
  ASSERT_TRUE(Load(bytes, whole).ok);
  for (size_t n = 0; n <= size; ++n) {
    // A cut loads at the first instrument's start, anywhere from the first sample's data up to the
    // second instrument's start, or anywhere inside or after the second sample's data.
    const bool loads = n == firstStart || (n >= firstData && n <= secondStart) || n >= secondData;
    engine::Module out;
    const engine::LoadResult r = engine::LoadModule(bytes.data(), n, out);
    ASSERT_EQ(r.ok, loads) << "cut at " << n << ": " << r.error;
    if (!loads) {
      EXPECT_FALSE(r.error.empty()) << n;
      continue;
    }
    // Every truncated load must warn, and only the full file loads without a warning.
    EXPECT_EQ(r.warning.empty(), n == size) << n << ": " << r.warning;
    EXPECT_EQ(out.byteLength, n);
    ASSERT_EQ(out.instruments.size(), 2u);
    const size_t dataAt[2] = {firstData, secondData};
    for (size_t i = 0; i < 2; ++i) {
      const auto& samples = out.instruments[i].samples;
      if (n < dataAt[i]) {
        EXPECT_TRUE(samples.empty()) << "instrument " << i + 1 << " is missing at cut " << n;
        continue;
      }
      const engine::Sample& got = samples.at(0);
      const engine::Sample& want = whole.instruments[i].samples[0];
      const size_t unit = i == 0 ? 1 : 2;
      // Frames present are the whole bytes after the data start divided by the frame width. For
      // example, a cut at secondData + 21 leaves 10 sixteen-bit frames.
      const size_t present = std::min<size_t>(want.length, (n - dataAt[i]) / unit);
      ASSERT_EQ(got.length, present) << "a cut sample ends where the file does, cut " << n;
      if (got.loop != engine::LoopType::kNone) {
        EXPECT_EQ(got.loopStart + got.loopLength, got.length) << "loop cut to fit";
      }
      // The loop starts at frame 8, so it survives only when more than 8 frames remain.
      EXPECT_EQ(got.loop != engine::LoopType::kNone, i == 1 && present > 8) << n;
      for (uint32_t f = 0; f < got.length; ++f) {
        EXPECT_EQ(out.sampleData[got.dataOffset + f], whole.sampleData[want.dataOffset + f])
            << "cut " << n << " instrument " << i + 1 << " frame " << f;
      }
    }
    // RunTick's result, capped at the 4096-frame buffer, is the frame count passed to Mix, so 30
    // ticks exercise playback of the cut sample data.
    auto player = std::make_unique<engine::Player>();
    player->Start(&out, 8000);
    std::vector<std::int32_t> mix(2 * 4096);
    for (int tick = 0; tick < 30; ++tick) player->Mix(mix.data(), std::min(player->RunTick(), 4096u));
  }
}

}  // namespace
