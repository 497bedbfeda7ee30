/*
 * Checks the pixel-format helpers that turn an 8-bit indexed back buffer into a surface of another
 * depth. ComputeChannelShifts turns three channel masks into shifts. BuildPixelLut packs palette
 * entries through those shifts into a 256-entry table. ConvertRows or CopyRows8 then write the
 * 320x200 rows at a given pitch, and ComputeCentredRect places a scaled image on a screen. Marker
 * bytes make any write outside the intended range count as a failure.
 */
#include "video/PixelFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Fill value for bytes that must stay unwritten; any other value there counts as a stray write.
constexpr std::uint8_t kUntouched = 0xA5;

TEST(ChannelShifts, CommonMasksAndEmptyMask) {
  struct Case {
    std::uint32_t red, green, blue;
    ChannelShifts expected;
  };
  // Fields are the red, green and blue left shifts, then the three right shifts. The left shift is
  // the mask's lowest set bit, and the right shift is 8 minus the mask width, never below 0. For
  // example, 0x07E0 is 6 bits from bit 5, giving 5 and 2. An empty mask gives 31 and 8, which
  // drops any 8-bit component to zero.
  const Case cases[] = {
      {0xF800, 0x07E0, 0x001F, {11, 5, 0, 3, 2, 3}},
      {0x7C00, 0x03E0, 0x001F, {10, 5, 0, 3, 3, 3}},
      {0xFF0000, 0x00FF00, 0x0000FF, {16, 8, 0, 0, 0, 0}},
      {0x0000FF, 0x00FF00, 0xFF0000, {0, 8, 16, 0, 0, 0}},
      {0, 0x00FF00, 0, {31, 8, 31, 8, 0, 8}},
      // Wider than 8 bits: no negative shift, the component sits at the bottom.
      {0x3FF00000, 0x000FFC00, 0x000003FF, {20, 10, 0, 0, 0, 0}},
      {0xFFFFFFFF, 0, 0, {0, 31, 31, 0, 8, 8}},
  };
  for (const Case& c : cases) {
    const ChannelShifts s = ComputeChannelShifts(c.red, c.green, c.blue);
    SCOPED_TRACE(::testing::Message() << std::hex << c.red << "/" << c.green << "/" << c.blue);
    EXPECT_EQ(0, std::memcmp(&s, &c.expected, sizeof s)) << std::dec << s.redLeftShift << " " << s.greenLeftShift
                                                        << " " << s.blueLeftShift << " " << s.redRightShift << " "
                                                        << s.greenRightShift << " " << s.blueRightShift;
  }
}

TEST(PixelLut, PacksEachFormatAndOnlyTheRequestedEntries) {
  std::array<std::uint8_t, 256 * 4> palette{};
  // Palette entries are four bytes, red first; only entries 7 and 8 get colours.
  palette[7 * 4 + 0] = 252, palette[7 * 4 + 1] = 128, palette[7 * 4 + 2] = 4;
  palette[8 * 4 + 0] = 0x12, palette[8 * 4 + 1] = 0x34, palette[8 * 4 + 2] = 0x56;
  struct Case {
    ChannelShifts shifts;
    std::uint32_t entry7, entry8;
  };
  // Traced by hand: for 565, entry 7 is (252>>3)<<11 | (128>>2)<<5 | (4>>3) = 0xF800 | 0x400 | 0 =
  // 0xFC00; for 555, entry 8 is 2<<10 | 6<<5 | 10 = 0x08CA. Empty masks give zero for any colour.
  const Case cases[] = {
      {ComputeChannelShifts(0xF800, 0x07E0, 0x001F), 0xFC00, (0x12u >> 3 << 11) | (0x34u >> 2 << 5) | (0x56u >> 3)},
      {ComputeChannelShifts(0x7C00, 0x03E0, 0x001F), (252u >> 3 << 10) | (128u >> 3 << 5) | 0, 0x08CA},
      {ComputeChannelShifts(0xFF0000, 0x00FF00, 0x0000FF), 0xFC8004, 0x123456},
      {ComputeChannelShifts(0x0000FF, 0x00FF00, 0xFF0000), 0x0480FC, 0x563412},
      {ComputeChannelShifts(0, 0, 0), 0, 0},
  };
  for (const Case& c : cases) {
    std::array<std::uint32_t, 256> lut;
    // The sentinel shows that only first to last inclusive, here 7 and 8, is filled.
    lut.fill(0xDEADBEEF);
    BuildPixelLut(palette.data(), c.shifts, 7, 8, lut.data());
    EXPECT_EQ(c.entry7, lut[7]);
    EXPECT_EQ(c.entry8, lut[8]);
    EXPECT_EQ(0xDEADBEEFu, lut[6]);
    EXPECT_EQ(0xDEADBEEFu, lut[9]);
  }
}

TEST(PixelLut, LastBeyondTheTableIsCapped) {
  std::array<std::uint8_t, 256 * 4> palette{};
  palette[255 * 4] = 0xFF;
  std::array<std::uint32_t, 257> lut{};
  lut[256] = 0x5A5A5A5A;
  // A last index of 0xFFFFFFFF is cut to 255, so slot 255 gets the palette's red and slot 256
  // keeps its marker.
  BuildPixelLut(palette.data(), ComputeChannelShifts(0xFF0000, 0xFF00, 0xFF), 250, 0xFFFFFFFF, lut.data());
  EXPECT_EQ(0xFF0000u, lut[255]);
  EXPECT_EQ(0x5A5A5A5Au, lut[256]);
}

// A surface with a pitch of its own, filled with a marker so that a stray
// write shows; offset lets the first row start unaligned.
struct Surface {
  // The buffer holds the leading offset, pitch times 200 rows and 16 spare bytes, all marked, so
  // writes past the last row show too.
  Surface(std::int32_t pitchBytes, std::size_t offset) : pitch(pitchBytes), bytes(offset + pitchBytes * kHeight + 16, kUntouched), start(offset) {}
  std::uint8_t* Data() { return bytes.data() + start; }
  std::uint8_t At(int row, int byte) const { return bytes[start + row * pitch + byte]; }
  std::int32_t pitch;
  std::vector<std::uint8_t> bytes;
  std::size_t start;
};

std::array<std::uint8_t, kWidth * kHeight> Pattern() {
  std::array<std::uint8_t, kWidth * kHeight> picture;
  // Values mix column and row, so a row written to the wrong place differs; the result is cut to 8
  // bits.
  for (int i = 0; i < kWidth * kHeight; ++i) picture[i] = static_cast<std::uint8_t>(i * 7 + i / kWidth);
  return picture;
}

std::array<std::uint32_t, 256> DistinctLut() {
  std::array<std::uint32_t, 256> lut;
  // Each entry has the top byte 0xC0 and its own value in each lower byte, so a wrong entry or one
  // byte too many changes the surface.
  for (std::uint32_t i = 0; i < 256; ++i) lut[i] = 0xC0000000u | (i << 16) | ((255 - i) << 8) | (i ^ 0x3C);
  return lut;
}

// Every pixel of every row lands in the expected bytes, in order, and nothing
// is written outside the rows, whatever the pitch and the alignment.
TEST(ConvertRows, EveryDepthWritesItsRowsLittleEndianAndNothingElse) {
  const auto picture = Pattern();
  const auto lut = DistinctLut();
  struct Case {
    std::uint32_t bitCount;
    int bytesPerPixel;
    std::int32_t pitch;
    std::size_t offset;
  };
  // Each depth runs once with a tight pitch and once with a wider pitch and odd start, which
  // leaves a gap after every row and misaligns rows. 8 bpp goes through CopyRows8, which stores
  // the index itself.
  const Case cases[] = {
      {16, 2, 640, 0}, {16, 2, 652, 3}, {24, 3, 960, 0}, {24, 3, 1024, 1},
      {32, 4, 1280, 0}, {32, 4, 1344, 2}, {8, 1, 320, 0}, {8, 1, 333, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bitCount << " bpp, pitch " << c.pitch << ", offset " << c.offset);
    Surface surface(c.pitch, c.offset);
    if (c.bitCount == 8) {
      CopyRows8(picture.data(), surface.Data(), c.pitch);
    } else {
      ConvertRows(picture.data(), lut.data(), c.bitCount, surface.Data(), c.pitch);
    }
    int mismatches = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t index = picture[row * kWidth + x];
        const std::uint32_t value = c.bitCount == 8 ? index : lut[index];
        for (int b = 0; b < c.bytesPerPixel; ++b) {
          mismatches += surface.At(row, x * c.bytesPerPixel + b) != static_cast<std::uint8_t>(value >> (8 * b));
        }
      }
      for (int gap = kWidth * c.bytesPerPixel; gap < c.pitch; ++gap) mismatches += surface.At(row, gap) != kUntouched;
    }
    for (std::size_t i = 0; i < c.offset; ++i) mismatches += surface.bytes[i] != kUntouched;
    for (std::size_t i = c.offset + c.pitch * kHeight; i < surface.bytes.size(); ++i) {
      mismatches += surface.bytes[i] != kUntouched;
    }
    EXPECT_EQ(0, mismatches);
  }
}

TEST(ConvertRows, PackingByteOrders) {
  std::array<std::uint8_t, kWidth * kHeight> picture{};
  picture[0] = 1, picture[1] = 2, picture[2] = 3, picture[3] = 4;
  std::array<std::uint32_t, 256> lut{};
  lut[1] = 0xFFA2A1A0, lut[2] = 0xEEB2B1B0, lut[3] = 0xDDC2C1C0, lut[4] = 0xCCD2D1D0;

  Surface s16(640, 0);
  ConvertRows(picture.data(), lut.data(), 16, s16.Data(), 640);
  const std::uint8_t expected16[] = {0xA0, 0xA1, 0xB0, 0xB1};
  EXPECT_EQ(0, std::memcmp(s16.Data(), expected16, sizeof expected16));

  Surface s24(960, 0);
  ConvertRows(picture.data(), lut.data(), 24, s24.Data(), 960);
  // Each pixel takes three bytes and drops the top one. Pixel 4 has index 0, whose entry is 0, so
  // the trailing zeros show pixel 3's top byte 0xCC did not spill.
  const std::uint8_t expected24[] = {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xC0, 0xC1, 0xC2, 0xD0, 0xD1, 0xD2, 0, 0};
  EXPECT_EQ(0, std::memcmp(s24.Data(), expected24, sizeof expected24));
}

TEST(ConvertRows, OtherBitCountsWriteNothing) {
  const auto picture = Pattern();
  const auto lut = DistinctLut();
  // Even 8 leaves the surface untouched: ConvertRows writes for 16, 24 and 32, and the 8-bit path
  // is CopyRows8.
  for (std::uint32_t bitCount : {0u, 8u, 15u, 31u, 64u}) {
    Surface surface(1280, 0);
    ConvertRows(picture.data(), lut.data(), bitCount, surface.Data(), 1280);
    EXPECT_EQ(surface.bytes.size(), static_cast<std::size_t>(std::count(surface.bytes.begin(), surface.bytes.end(), kUntouched)))
        << bitCount;
  }
}

TEST(CentredRect, IntegerScalesAreCentred) {
  struct Case {
    std::uint32_t screenWidth, screenHeight, scale;
    CentredRect expected;
  };
  // Rectangles are left, top, right, bottom, centred by integer halving. For example, 800x600 at
  // scale 2 holds 640x400, so left = (800-640)/2 = 80 and top = (600-400)/2 = 100. An odd spare
  // pixel is dropped, so 641x481 matches 640x480, and scale 0 gives an empty rectangle at the
  // centre.
  const Case cases[] = {
      {640, 480, 2, {0, 40, 640, 440}},   {800, 600, 2, {80, 100, 720, 500}},
      {1024, 768, 3, {32, 84, 992, 684}}, {320, 200, 1, {0, 0, 320, 200}},
      {1280, 1024, 4, {0, 112, 1280, 912}}, {641, 481, 2, {0, 40, 640, 440}},
      {320, 240, 0, {160, 120, 160, 120}},   // no integer scale fits: empty
  };
  for (const Case& c : cases) {
    const CentredRect r = ComputeCentredRect(c.screenWidth, c.screenHeight, 320 * c.scale, 200 * c.scale);
    EXPECT_EQ(c.expected.left, r.left) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(c.expected.top, r.top) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(c.expected.right, r.right) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(c.expected.bottom, r.bottom) << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace
