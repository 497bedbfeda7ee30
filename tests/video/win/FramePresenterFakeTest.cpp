// Conversion, presentation and palette upload against fake DirectDraw
// objects: one lock per conversion, the lost-surface path, the blit targets.
#include "tests/video/win/DisplayFakeFixture.h"

namespace {

using FramePresenterFakeTest = DisplayFakeTest;

const std::string kLock = "Lock offscreen rect=null size=" + kDescSize + " descFlags=0x8 flags=0x1 event=null";
const std::string kUnlock = "Unlock offscreen rect=null";

void FillBackBuffer() {
  for (int i = 0; i < kBackBufferWidth * kBackBufferHeight; ++i) BackBuffer[i] = static_cast<std::uint8_t>(i % 251);
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& memory, std::size_t offset) {
  std::uint32_t word;
  std::memcpy(&word, memory.data() + offset, sizeof word);
  return word;
}

TEST_F(FramePresenterFakeTest, ConvertLocksOnceAndWritesTheSurfaceFormat) {
  const struct {
    std::uint32_t windowed, bits, surfaceBits;
    std::uint32_t rowBytes;   // 0: nothing written
  } cases[] = {{1, 0, 32, 1280}, {0, 32, 32, 1280}, {0, 16, 16, 640}, {0, 24, 24, 960},
               {0, 8, 0, 320},   {1, 0, 15, 0},     {0, 16, 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "windowed " << c.windowed << ", " << c.surfaceBits << " bits");
    InstallFakeDirectDraw();
    FakeDisplay.pitch = 1408;
    FakeDisplay.offscreenMemory.assign(1408 * 200, 0xEE);
    Ready(c.windowed, c.bits, c.surfaceBits);
    FillBackBuffer();
    for (int i = 0; i < 256; ++i) PixelLut[i] = 0x01010101u * static_cast<std::uint32_t>(i);
    ConvertFrame();
    EXPECT_EQ(FakeDisplay.log, (Log{kLock, kUnlock}));
    const std::vector<std::uint8_t>& memory = FakeDisplay.offscreenMemory;
    int wrong = 0;
    for (int row = 0; row < 200; ++row) {
      for (std::uint32_t x = 0; x < 1408; ++x) {
        const std::uint8_t index = BackBuffer[row * 320 + (c.rowBytes == 0 ? 0 : x * 320 / c.rowBytes)];
        const std::uint8_t expected = x < c.rowBytes ? index : 0xEE;
        wrong += memory[row * 1408 + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(FramePresenterFakeTest, LostSurfaceIsRestoredAndLockedAgain) {
  Ready(1, 0, 32);
  FakeDisplay.lostLocks = 3;
  FakeDisplay.restoreResult = DDERR_SURFACELOST;   // still in the background for a while
  BackBuffer[0] = 9;
  PixelLut[9] = 0x00ABCDEF;
  ConvertFrame();
  EXPECT_EQ(FakeDisplay.log, (Log{kLock, "Restore offscreen", "Restore primary", kLock, "Restore offscreen",
                                  "Restore primary", kLock, "Restore offscreen", "Restore primary", kLock, kUnlock}));
  EXPECT_EQ(WordAt(FakeDisplay.offscreenMemory, 0), 0x00ABCDEFu);
}

TEST_F(FramePresenterFakeTest, LockThatCanNeverSucceedEndsTheRun) {
  const struct {
    int lostLocks;
    HRESULT restoreResult, lockResult;
  } cases[] = {
      {1, DDERR_WRONGMODE, DD_OK},          // desktop format changed under a window: never ours again
      {0, DD_OK, DDERR_GENERIC},            // any other lock failure
      {2, DD_OK, DDERR_INVALIDPARAMS},
  };
  for (const auto& c : cases) {
    InstallFakeDirectDraw();
    Ready(1, 0, 32);
    FakeDisplay.lostLocks = c.lostLocks;
    FakeDisplay.restoreResult = c.restoreResult;
    FakeDisplay.lockResult = c.lockResult;
    EXPECT_EQ(FatalTextOf(ConvertFrame), "Lock failed");
    EXPECT_NE(FakeDisplay.log.back(), kUnlock);
  }
}

TEST_F(FramePresenterFakeTest, GivingUpWhileTheSurfaceIsLostWritesNothing) {
  Ready(1, 0, 32);
  FakeDisplay.offscreenMemory.assign(FakeDisplay.offscreenMemory.size(), 0xEE);
  FakeDisplay.lostLocks = 1000000;
  FakeDisplay.restoreResult = DDERR_SURFACELOST;
  SetLostSurfaceGiveUp([] { return true; });
  BackBuffer[0] = 1;
  PixelLut[1] = 0x12345678;
  EXPECT_EQ(FatalTextOf(ConvertFrame), "");
  EXPECT_EQ(FakeDisplay.log, (Log{kLock, "Restore offscreen", "Restore primary"}));
  EXPECT_EQ(WordAt(FakeDisplay.offscreenMemory, 0), 0xEEEEEEEEu);
}

int giveUpQuestions = 0;
bool NeverGiveUp() { return ++giveUpQuestions, false; }

const std::string kRestoreBoth[] = {"Restore offscreen", "Restore primary"};
const std::string kPaletteBack = "SetEntries 0 0 256";
const std::string kPresent = "Blt primary source=offscreen sourceRect=null flags=0x1000000";

// Another program has the screen: the mode is not ours until the window is
// active again. Each case waits three rounds, then comes back.
TEST_F(FramePresenterFakeTest, FullscreenWaitsForItsScreenAndComesBack) {
  const struct {
    std::uint32_t bits, surfaceBits;
    HRESULT whileAway;
  } cases[] = {{8, 0, DDERR_WRONGMODE}, {8, 0, DDERR_NOEXCLUSIVEMODE}, {32, 32, DDERR_WRONGMODE},
               {16, 16, DDERR_SURFACELOST}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, restore answers 0x" << std::hex << c.whileAway);
    InstallFakeDirectDraw();
    Ready(0, c.bits, c.surfaceBits);
    FakeDisplay.surfacesLost = true;
    FakeDisplay.restoreResult = c.whileAway;
    FakeDisplay.restoreFailures = 6;
    giveUpQuestions = 0;
    SetLostSurfaceGiveUp(NeverGiveUp);
    BackBuffer[0] = 7;
    PixelLut[7] = 0x07070707;
    EXPECT_EQ(FatalTextOf(ConvertFrame), "");
    Log expected;
    for (int round = 0; round < 4; ++round) expected.insert(expected.end(), {kLock, kRestoreBoth[0], kRestoreBoth[1]});
    if (c.bits == 8) expected.push_back(kPaletteBack);
    expected.insert(expected.end(), {kLock, kUnlock});
    EXPECT_EQ(FakeDisplay.log, expected);
    EXPECT_EQ(giveUpQuestions, 3) << "the quit rule is asked at every wait";
    EXPECT_EQ(FakeDisplay.offscreenMemory[0], 7);
  }
}

TEST_F(FramePresenterFakeTest, WorkerPollBringsTheLastFrameBack) {
  const struct {
    const char* name;
    std::uint32_t windowed, bits;
    bool lost;
    LostSurfaceGiveUpQuery giveUp;
    Log expected;
  } cases[] = {
      {"screen is ours", 0, 32, false, NeverGiveUp, {"IsLost primary", "IsLost offscreen"}},
      {"back after a wait", 0, 32, true, NeverGiveUp,
       {"IsLost primary", kRestoreBoth[0], kRestoreBoth[1], kRestoreBoth[0], kRestoreBoth[1], kLock, kUnlock, kPresent}},
      {"8 bits: palette first", 0, 8, true, NeverGiveUp,
       {"IsLost primary", kRestoreBoth[0], kRestoreBoth[1], kRestoreBoth[0], kRestoreBoth[1], kPaletteBack, kLock,
        kUnlock, kPresent}},
      {"user quit meanwhile", 0, 32, true, [] { return true; }, {"IsLost primary", kRestoreBoth[0], kRestoreBoth[1]}},
      {"window: left to the next lock", 1, 32, true, NeverGiveUp, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakeDirectDraw();
    Ready(c.windowed, c.bits, c.bits == 8 ? 0 : c.bits);
    FakeDisplay.surfacesLost = c.lost;
    FakeDisplay.restoreResult = DDERR_WRONGMODE;
    FakeDisplay.restoreFailures = 2;
    SetLostSurfaceGiveUp(c.giveUp);
    EXPECT_EQ(FatalTextOf(RecoverLostDisplay), "");
    EXPECT_EQ(FakeDisplay.log, c.expected);
  }
}

TEST_F(FramePresenterFakeTest, PresentBlitsTheWholeFrameToEachTarget) {
  SetWindowPos(window, nullptr, 70, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const RECT windowTarget{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  const struct {
    std::uint32_t windowed, stretch, width, height, scaledWidth, scaledHeight;
    bool hasDestination;
    RECT destination;
  } cases[] = {
      {1, 0, 0, 0, 0, 0, true, windowTarget},
      {1, 1, 640, 480, 320, 200, true, windowTarget},
      {0, 1, 640, 480, 640, 400, false, {}},
      {0, 0, 640, 480, 640, 400, true, {0, 40, 640, 440}},
      {0, 0, 1024, 768, 960, 600, true, {32, 84, 992, 684}},
      {0, 0, 800, 600, 320, 200, true, {240, 200, 560, 400}},
  };
  for (const auto& c : cases) {
    InstallFakeDirectDraw();
    Ready(c.windowed, 32, 32);
    RunSettings.stretchToFit = c.stretch;
    RunSettings.screenWidth = c.width, RunSettings.screenHeight = c.height;
    RunSettings.scaledWidth = c.scaledWidth, RunSettings.scaledHeight = c.scaledHeight;
    FakeDisplay.failingCall = "Blt";   // ignored
    PresentFrame();
    EXPECT_EQ(FakeDisplay.log, (Log{"Blt primary source=offscreen sourceRect=null flags=0x1000000"}));
    ASSERT_EQ(FakeDisplay.lastBltHadDestination, c.hasDestination);
    if (c.hasDestination) {
      EXPECT_TRUE(EqualRect(&FakeDisplay.lastBltDestination, &c.destination))
          << FakeDisplay.lastBltDestination.left << "," << FakeDisplay.lastBltDestination.top << ","
          << FakeDisplay.lastBltDestination.right << "," << FakeDisplay.lastBltDestination.bottom;
    }
  }
}

TEST_F(FramePresenterFakeTest, MinimisedWindowPresentsAnEmptyRectangle) {
  Ready(1, 0, 32);
  ShowWindow(window, SW_MINIMIZE);
  PresentFrame();
  ASSERT_TRUE(FakeDisplay.lastBltHadDestination);
  EXPECT_TRUE(IsRectEmpty(&FakeDisplay.lastBltDestination));
}

TEST_F(FramePresenterFakeTest, EightBitPaletteGoesStraightToTheDisplayPalette) {
  Ready(0, 8, 0);
  for (int i = 0; i < 1024; ++i) HardwarePalette[i] = static_cast<std::uint8_t>(i * 3);
  UploadPalette(0, 255);
  EXPECT_EQ(FakeDisplay.log, (Log{"SetEntries 0 0 256"}));
  ASSERT_EQ(FakeDisplay.paletteEntries.size(), 256u);
  EXPECT_EQ(0, std::memcmp(FakeDisplay.paletteEntries.data(), HardwarePalette, 1024));

  FakeDisplay.log.clear();
  UploadPalette(16, 31);
  EXPECT_EQ(FakeDisplay.log, (Log{"SetEntries 0 16 16"}));
  EXPECT_EQ(0, std::memcmp(FakeDisplay.paletteEntries.data(), HardwarePalette + 64, 64));

  FakeDisplay.failingCall = "SetEntries";
  EXPECT_EQ(FatalTextOf([] { UploadPalette(0, 255); }), "SetEntries failed");
}

TEST_F(FramePresenterFakeTest, ConvertedModesRebuildTheLutAndConvertAgain) {
  Ready(1, 0, 16);
  DisplayDevice.channelShifts = ComputeChannelShifts(0xF800, 0x07E0, 0x001F);
  HardwarePalette[5 * 4 + 0] = 252, HardwarePalette[5 * 4 + 1] = 128, HardwarePalette[5 * 4 + 2] = 4;
  BackBuffer[0] = 5, BackBuffer[1] = 0;
  UploadPalette(0, 255);
  EXPECT_EQ(PixelLut[5], 0xFC00u);
  EXPECT_EQ(FakeDisplay.log, (Log{kLock, kUnlock}));
  EXPECT_EQ(WordAt(FakeDisplay.offscreenMemory, 0), 0x0000FC00u);
}

}  // namespace
