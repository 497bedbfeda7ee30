// The display mode catalogue: merging reported modes into rows, the labels,
// the 256-row stop and the exchange sort.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/DisplayModeCatalog.h"

namespace {

constexpr std::uint32_t kRgb = kPixelFormatRgb;
constexpr std::uint32_t kIndexed = kPixelFormatPaletteIndexed8;

ReportedMode Mode(std::uint32_t width, std::uint32_t height, std::uint32_t bits = 32, std::uint32_t rate = 60,
                  std::uint32_t flags = kRgb) {
  return {width, height, rate, bits, flags};
}

std::vector<std::uint32_t> Slots(const std::uint32_t* slots, std::uint32_t count) {
  return {slots, slots + count};
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Garbage everywhere first: the reset must be what makes the rows usable.
    std::memset(&DisplayModeCatalog, 0xA5, sizeof DisplayModeCatalog);
    ResetDisplayModeCatalog();
  }
};

TEST_F(CatalogTest, NewRowsGetLabelScalesAndStretch) {
  struct Case {
    std::uint32_t width, height;
    const char* label;
    std::uint32_t needsStretch, maxScaleX, maxScaleY;
  };
  const Case cases[] = {
      {640, 480, "640x480      ", 1, 2, 2},
      {640, 400, "640x400 (Fit)", 0, 2, 2},
      {320, 200, "320x200 (Fit)", 0, 1, 1},
      {320, 240, "320x240      ", 1, 1, 1},
      {1600, 1200, "1600x1200 (Fit)", 0, 5, 6},
      {800, 600, "800x600      ", 1, 2, 3},
      {1280, 1024, "1280x1024      ", 1, 4, 5},
      {300, 200, "300x200      ", 1, 0, 1},
      {320, 150, "320x150      ", 1, 1, 0},
      // Five-digit sizes: the label is cut to 15 characters, never past its 16 bytes.
      {10240, 6400, "10240x6400 (Fit", 0, 32, 32},
      {12345, 12345, "12345x12345    ", 1, 38, 61},
  };
  for (const Case& c : cases) {
    ResetDisplayModeCatalog();
    EXPECT_TRUE(MergeReportedMode(Mode(c.width, c.height)));
    ASSERT_EQ(DisplayModeCatalog.count, 1u);
    const DisplayModeEntry& row = DisplayModeCatalog.rows[0];
    EXPECT_STREQ(row.label, c.label) << c.width << "x" << c.height;
    EXPECT_EQ(row.needsStretch, c.needsStretch) << c.width << "x" << c.height;
    EXPECT_EQ(row.maxScaleX, c.maxScaleX) << c.width << "x" << c.height;
    EXPECT_EQ(row.maxScaleY, c.maxScaleY) << c.width << "x" << c.height;
    EXPECT_EQ(row.area, c.width * c.height);
    EXPECT_EQ(row.width, c.width);
    EXPECT_EQ(row.height, c.height);
  }
}

TEST_F(CatalogTest, ModesOfOneResolutionMergeInFirstReportOrder) {
  // Rates vary fastest, as drivers tend to report; 0 is the default rate.
  for (std::uint32_t bits : {16u, 8u, 32u}) {
    for (std::uint32_t rate : {72u, 60u, 0u, 85u}) EXPECT_TRUE(MergeReportedMode(Mode(640, 480, bits, rate)));
  }
  EXPECT_TRUE(MergeReportedMode(Mode(640, 480, 8, 0, kIndexed)));   // exact repeat
  EXPECT_TRUE(MergeReportedMode(Mode(800, 600, 24, 75, 0)));         // neither flag: left out
  ASSERT_EQ(DisplayModeCatalog.count, 1u);
  const DisplayModeEntry& row = DisplayModeCatalog.rows[0];
  EXPECT_EQ(Slots(row.depths, row.depthCount), (std::vector<std::uint32_t>{16, 8, 32}));
  EXPECT_EQ(Slots(row.refreshRates, row.refreshCount), (std::vector<std::uint32_t>{72, 60, 0, 85}));
  EXPECT_EQ(row.area, 307200u);
}

TEST_F(CatalogTest, SeventeenthDepthOrRateIsDroppedAndTheFirstSixteenStay) {
  for (std::uint32_t i = 1; i <= 20; ++i) MergeReportedMode(Mode(640, 480, i, 50 + i));
  const DisplayModeEntry& row = DisplayModeCatalog.rows[0];
  ASSERT_EQ(row.depthCount, kCatalogSlots);
  ASSERT_EQ(row.refreshCount, kCatalogSlots);
  EXPECT_EQ(row.depths[15], 16u);
  EXPECT_EQ(row.refreshRates[15], 66u);
  EXPECT_EQ(row.width, 640u);   // the field after the slot lists is untouched
  EXPECT_EQ(DisplayModeCatalog.count, 1u);
}

TEST_F(CatalogTest, EnumerationStopsRightAfterThe256thResolution) {
  for (std::uint32_t i = 0; i < 255; ++i) {
    EXPECT_TRUE(MergeReportedMode(Mode(320 + i, 200)));
    EXPECT_TRUE(MergeReportedMode(Mode(320 + i, 200, 8, 70, 0)));   // skipped modes do not count
    EXPECT_TRUE(MergeReportedMode(Mode(320 + i, 200, 16)));         // merges do not count
  }
  EXPECT_FALSE(MergeReportedMode(Mode(1000, 1000)));
  EXPECT_EQ(DisplayModeCatalog.count, 256u);
  // A driver that goes on regardless changes nothing and is told to stop again.
  EXPECT_FALSE(MergeReportedMode(Mode(320, 200, 8)));
  EXPECT_FALSE(MergeReportedMode(Mode(2000, 2000)));
  EXPECT_EQ(DisplayModeCatalog.count, 256u);
  EXPECT_EQ(DisplayModeCatalog.rows[0].depthCount, 2u);
}

TEST_F(CatalogTest, SortIsAscendingAndReversesEqualAreas) {
  const std::uint32_t sizes[][2] = {{640, 480}, {320, 200}, {480, 640}, {1024, 768}, {400, 768}, {320, 240}};
  for (auto& size : sizes) MergeReportedMode(Mode(size[0], size[1], size[0] == 480 ? 8 : 32));
  SortDisplayModeCatalog();
  std::vector<std::string> labels;
  for (std::uint32_t i = 0; i < DisplayModeCatalog.count; ++i) labels.push_back(DisplayModeCatalog.rows[i].label);
  // 400x768 and 1024x768 differ; 640x480 and 480x640 share 307200 and change places.
  EXPECT_EQ(labels, (std::vector<std::string>{"320x200 (Fit)", "320x240      ", "400x768      ",
                                              "480x640      ", "640x480      ", "1024x768      "}));
  // Whole rows move, slot lists included.
  EXPECT_EQ(DisplayModeCatalog.rows[3].depths[0], 8u);
  EXPECT_EQ(DisplayModeCatalog.rows[3].width, 480u);
  EXPECT_EQ(DisplayModeCatalog.rows[3].maxScaleY, 3u);
}

TEST(TextHelpersTest, FormatDecimal) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"}, {-5, "-5"}, {7, "7"}, {1600, "1600"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (auto [value, text] : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    FormatDecimal(value, buffer);
    EXPECT_STREQ(buffer, text);
    EXPECT_EQ(buffer[12], '#') << "wrote past 12 bytes for " << value;
  }
}

TEST(TextHelpersTest, AppendStringsAndCopyBytes) {
  char text[16] = "60";
  AppendStrings(1, text, " Hz");
  EXPECT_STREQ(text, "60 Hz");
  AppendStrings(3, text, "", "|", "ab");
  EXPECT_STREQ(text, "60 Hz|ab");

  for (std::uint32_t length : {0u, 3u, 4u, 7u, 9u}) {
    char destination[12];
    std::memset(destination, '#', sizeof destination);
    CopyBytes("abcdefghijk", destination, length);
    EXPECT_EQ(std::string(destination, length), std::string("abcdefghijk", length));
    EXPECT_EQ(destination[length], '#') << length;
  }
}

}  // namespace
