// The display operations on Wine's real DirectDraw: what the driver reports
// and what lands in its surfaces.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/RunSettings.h"
#include "video/Video.h"
#include "video/win/DisplayDevice.h"

namespace {

class DisplayDeviceWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDisplayDevice();
    ResetRunSettings();
    ASSERT_NE(window, nullptr);
    RunSettings.windowed = 1;
    CreateDisplayDevice();
    SetUpWindowed(window);
  }
  void TearDown() override {
    ShutDownDisplay();
  }

  // One window for the suite: creating and destroying one under Wine costs seconds.
  static void SetUpTestSuite() {
    window = CreateWindowExA(0, "STATIC", "wine display test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 336, 239,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(window); }
  static inline HWND window = nullptr;
};

TEST_F(DisplayDeviceWineTest, WindowedSetUpLearnsTheDesktopFormat) {
  ASSERT_NE(DisplayDevice.primarySurface, nullptr);
  ASSERT_NE(DisplayDevice.offscreenSurface, nullptr);
  ASSERT_NE(DisplayDevice.clipper, nullptr);
  EXPECT_EQ(DisplayDevice.surfaceBitCount, 32u);
  EXPECT_EQ(DisplayDevice.redMask, 0xFF0000u);
  EXPECT_EQ(DisplayDevice.greenMask, 0x00FF00u);
  EXPECT_EQ(DisplayDevice.blueMask, 0x0000FFu);
  EXPECT_EQ(DisplayDevice.channelShifts.redLeftShift, 16u);
  EXPECT_EQ(DisplayDevice.channelShifts.redRightShift, 0u);
}

TEST_F(DisplayDeviceWineTest, UploadPaletteConvertsIntoTheOffscreenSurface) {
  for (int i = 0; i < kBackBufferWidth * kBackBufferHeight; ++i) BackBuffer[i] = static_cast<std::uint8_t>(i % 3);
  std::memset(HardwarePalette, 0, sizeof HardwarePalette);
  const std::uint8_t colours[3][3] = {{1, 2, 3}, {0x80, 0x40, 0x20}, {0xFF, 0xEE, 0xDD}};
  for (int i = 0; i < 3; ++i) std::memcpy(HardwarePalette + i * 4, colours[i], 3);
  UploadPalette(0, 255);

  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  ASSERT_EQ(DisplayDevice.offscreenSurface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(description.lpSurface) + y * description.lPitch;
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* colour = colours[(y * 320 + x) % 3];
      std::uint32_t pixel;
      std::memcpy(&pixel, row + x * 4, 4);
      wrong += pixel != (static_cast<std::uint32_t>(colour[0]) << 16 | colour[1] << 8 | colour[2]);
    }
  }
  DisplayDevice.offscreenSurface->Unlock(nullptr);
  EXPECT_EQ(wrong, 0);
  PresentFrame();   // a real blit through the clipper; its result does not matter
}

}  // namespace
