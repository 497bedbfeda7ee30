#include <gtest/gtest.h>

#include "tools/capture/CaptureOptions.h"
#include "tools/capture/MediaWriters.h"

namespace {

TEST(CaptureOptions, ReadsEveryOption) {
  const ParsedCaptureOptions parsed = ParseCaptureOptions({"--raw", "--scale", "3", "--aspect", "--refresh", "70",
                                                           "--loop", "--hidden-at", "12.5", "--quit-at", "20",
                                                           "--cue-log", "cues.txt", "out.y4m"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const CaptureOptions& o = *parsed.options;
  EXPECT_EQ(o.output, "out.y4m");
  EXPECT_TRUE(o.raw && o.aspect && o.loop);
  EXPECT_EQ(o.scale, 3u);
  EXPECT_EQ(o.refreshHz, 70u);
  EXPECT_DOUBLE_EQ(o.hiddenAtSeconds, 12.5);
  EXPECT_DOUBLE_EQ(o.quitAtSeconds, 20);
  EXPECT_EQ(o.cueLog, "cues.txt");

  const ParsedCaptureOptions defaults = ParseCaptureOptions({"out.mp4"});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->scale, 1u);
  EXPECT_EQ(defaults.options->refreshHz, 60u);
  EXPECT_LT(defaults.options->hiddenAtSeconds, 0);
  EXPECT_LT(defaults.options->quitAtSeconds, 0);
}

TEST(CaptureOptions, RefusesBadValues) {
  const std::vector<std::vector<std::string>> cases = {
      {"--scale", "0", "o"}, {"--scale", "2x", "o"}, {"--refresh", "0", "o"},   {"--refresh", "241", "o"},
      {"--quit-at", "nan", "o"}, {"--hidden-at", "1e9", "o"}, {"--cue-log"}, {"o", "p"}, {"-x", "o"}, {},
  };
  for (const auto& args : cases) {
    const ParsedCaptureOptions parsed = ParseCaptureOptions(args);
    EXPECT_FALSE(parsed.options) << testing::PrintToString(args);
    EXPECT_FALSE(parsed.error.empty());
  }
}

TEST(CaptureFrames, ScaleAndAspectPickTheNearestSourcePixel) {
  std::vector<std::uint32_t> screen(320 * 200);
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) screen[y * 320 + x] = (y << 16) | x;   // red = row, blue = column low bits
  }
  std::vector<std::uint8_t> rgb;
  const FrameGeometry geometry = CaptureGeometry(2, true);
  ASSERT_EQ(geometry.width, 640u);
  ASSERT_EQ(geometry.height, 480u);
  ScaleFrame(screen.data(), geometry, rgb);
  ASSERT_EQ(rgb.size(), 640u * 480 * 3);
  // Output row y shows source row y * 200 / 480; column x source column x / 2.
  for (std::uint32_t y : {0u, 1u, 2u, 3u, 239u, 479u}) {
    for (std::uint32_t x : {0u, 1u, 2u, 639u}) {
      const std::uint8_t* p = &rgb[(y * 640 + x) * 3];
      EXPECT_EQ(p[0], y * 200 / 480) << y;
      EXPECT_EQ(p[2], (x / 2) & 0xFF) << x;
    }
  }
}

}  // namespace
