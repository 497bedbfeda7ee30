// What the setup dialog selects and what "Run demo" writes, apart from its controls.
#include <gtest/gtest.h>

#include "launcher/DisplayModeCatalog.h"
#include "launcher/SetupChoices.h"
#include "shell/RunSettings.h"

namespace {

struct Row {
  std::uint32_t width, height;
  std::vector<std::uint32_t> depths, rates;
};

void Build(const std::vector<Row>& rows) {
  ResetDisplayModeCatalog();
  for (const Row& row : rows) {
    for (std::uint32_t depth : row.depths) {
      for (std::uint32_t rate : row.rates) MergeReportedMode({row.width, row.height, rate, depth, kPixelFormatRgb});
    }
  }
  SortDisplayModeCatalog();
}

class SetupChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSetupPreferences();
    ResetRunSettings();
  }
};

TEST_F(SetupChoicesTest, OpensOnTheSmallestExactMultipleElseTheSmallestRow) {
  Build({{640, 480, {8}, {60}}, {1280, 800, {8}, {60}}, {640, 400, {8}, {60}}, {320, 240, {8}, {60}}});
  EXPECT_EQ(DisplayModeCatalog.rows[OpeningRow()].width, 640u);
  EXPECT_EQ(DisplayModeCatalog.rows[OpeningRow()].height, 400u);
  Build({{800, 600, {8}, {60}}, {640, 480, {8}, {60}}});
  EXPECT_EQ(OpeningRow(), 0u);
  EXPECT_EQ(DisplayModeCatalog.rows[0].width, 640u);
}

TEST_F(SetupChoicesTest, PreferredDepthAndRateFollowTheUserAcrossResolutions) {
  Build({{640, 400, {32, 16, 8}, {60, 70, 85}}, {800, 600, {16, 32}, {60, 75}}});
  const std::uint32_t fit = 0, other = 1;
  // Opening values 8 bit / 70 Hz where offered; then the user picks 85 Hz and 16 bit.
  EXPECT_EQ(PreferredSlots(fit).depthSlot, 2u);
  EXPECT_EQ(PreferredSlots(fit).rateSlot, 1u);
  EXPECT_EQ(PreferredSlots(other).depthSlot, 0u);
  EXPECT_EQ(PreferredSlots(other).rateSlot, 0u);
  SetupPreferences.preferredRefreshRate = 85;
  SetupPreferences.preferredDepth = 32;
  EXPECT_EQ(PreferredSlots(other).rateSlot, 0u);   // no 85 Hz: first rate
  EXPECT_EQ(PreferredSlots(other).depthSlot, 1u);
  EXPECT_EQ(PreferredSlots(fit).rateSlot, 2u);     // back where 85 Hz is offered
  EXPECT_EQ(PreferredSlots(fit).depthSlot, 0u);
}

TEST_F(SetupChoicesTest, RunDemoFillsTheModeValuesWithTheSmallerScale) {
  struct Case {
    std::uint32_t width, height, scale, scaledWidth, scaledHeight, maxScaleX, maxScaleY;
  };
  const Case cases[] = {
      {800, 600, 2, 640, 400, 2, 3},
      {1600, 1200, 5, 1600, 1000, 5, 6},
      {640, 480, 2, 640, 400, 2, 2},
      {300, 200, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Build({{c.width, c.height, {8, 16, 32}, {60, 0}}});
    ApplyModeChoice(0, 2, 1);
    EXPECT_EQ(RunSettings.screenWidth.load(), c.width);
    EXPECT_EQ(RunSettings.screenHeight.load(), c.height);
    EXPECT_EQ(RunSettings.bitsPerPixel.load(), 32u);
    EXPECT_EQ(RunSettings.refreshRate.load(), 0u);
    EXPECT_EQ(RunSettings.maxScaleX.load(), c.maxScaleX);
    EXPECT_EQ(RunSettings.maxScaleY.load(), c.maxScaleY);
    EXPECT_EQ(RunSettings.scaleX.load(), c.scale) << c.width;
    EXPECT_EQ(RunSettings.scaleY.load(), c.scale) << c.width;
    EXPECT_EQ(RunSettings.scaledWidth.load(), c.scaledWidth);
    EXPECT_EQ(RunSettings.scaledHeight.load(), c.scaledHeight);
    EXPECT_EQ(RunSettings.windowed.load(), 0u);   // flags are the boxes' business
  }
}

}  // namespace
