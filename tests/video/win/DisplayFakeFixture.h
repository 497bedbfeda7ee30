// Shared set-up of the tests that drive the display operations against fakes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "shell/RunSettings.h"
#include "tests/support/FatalErrorTrap.h"
#include "tests/video/win/FakeDirectDraw.h"
#include "video/Video.h"
#include "video/win/DisplayDevice.h"

using Log = std::vector<std::string>;

inline DDPIXELFORMAT Format(DWORD bits, DWORD red, DWORD green, DWORD blue) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = bits;
  format.dwRBitMask = red, format.dwGBitMask = green, format.dwBBitMask = blue;
  return format;
}

inline const DDPIXELFORMAT kFormat565 = Format(16, 0xF800, 0x07E0, 0x001F);
inline const DDPIXELFORMAT kFormat888 = Format(32, 0xFF0000, 0x00FF00, 0x0000FF);

inline const std::string kCapsSize = std::to_string(sizeof(DDCAPS));
inline const std::string kDescSize = std::to_string(sizeof(DDSURFACEDESC2));
inline const std::string kFxSize = std::to_string(sizeof(DDBLTFX));

class DisplayFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDisplayDevice();
    ResetRunSettings();
    SetLostSurfaceGiveUp(nullptr);
    InstallFakeDirectDraw();
    std::memset(BackBuffer, 0, sizeof BackBuffer);
    std::memset(HardwarePalette, 0, sizeof HardwarePalette);
    std::memset(PixelLut, 0, sizeof PixelLut);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_RESTORE);
  }
  void TearDown() override { ResetDisplayDevice(); }

  // One window for the suite: creating and destroying one under Wine costs seconds.
  static void SetUpTestSuite() {
    window = CreateWindowExA(0, "STATIC", "display test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 400, 300, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(window);
    window = nullptr;
  }
  static inline HWND window = nullptr;

  // Runs an operation; returns the FatalError text, or "" when it returned.
  static std::string FatalTextOf(const std::function<void()>& operation) {
    FatalErrorTrap trap;
    try {
      operation();
    } catch (const FatalErrorRaised& raised) {
      return raised.text;
    }
    return "";
  }

  static void Choose(std::uint32_t windowed, std::uint32_t bits) {
    RunSettings.windowed = windowed;
    RunSettings.bitsPerPixel = bits;
    RunSettings.screenWidth = 640;
    RunSettings.screenHeight = 480;
    RunSettings.refreshRate = 75;
  }

  // A created display object, as the launcher leaves it.
  static void Created() {
    CreateDisplayDevice();
    FakeDisplay.log.clear();
  }

  // Both surfaces in place, as after a set-up.
  static void Ready(std::uint32_t windowed, std::uint32_t bits, std::uint32_t surfaceBits) {
    Choose(windowed, bits);
    DisplayDevice.window = window;
    DisplayDevice.directDraw = FakeDirectDrawObject();
    DisplayDevice.primarySurface = FakePrimarySurface();
    DisplayDevice.offscreenSurface = FakeOffscreenSurface();
    DisplayDevice.displayPalette = FakePalette();
    DisplayDevice.surfaceBitCount = surfaceBits;
    // A fullscreen set-up hands FatalError its restore step.
    SetFatalErrorRestoreStep(windowed == 0 ? RestoreVideoMode : nullptr);
  }
};

