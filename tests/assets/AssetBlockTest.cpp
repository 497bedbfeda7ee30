#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assets/AssetBank.h"
#include "tests/assets/ContentFile.h"

extern "C" const std::uint8_t pomeliraAssetBlockEnd[];

namespace {

const std::string kContent = POMELIRA_TEST_CONTENT;

TEST(AssetBlock, StartsWithTheWholeModuleFileAndThePicturesFollowIt) {
  const auto module = ReadContentFile(POMELIRA_TEST_MODULE);
  ASSERT_GT(module.size(), 60u);
  ASSERT_EQ(MusicModuleSize, module.size());
  EXPECT_EQ(0, std::memcmp(MusicModule, module.data(), module.size()));
  EXPECT_EQ(0, std::memcmp(MusicModule, "Extended Module: ", 17));
  EXPECT_EQ(PictureBank, MusicModule + MusicModuleSize);
}

TEST(AssetBlock, PictureNLiesNTimes64000BytesIntoTheBankAndNothingFollowsTheLast) {
  const auto bank = ReadContentFile(kContent + "/pictures.bin");
  ASSERT_EQ(bank.size(), kPictureCount * kPictureBytes);
  for (std::size_t n = 0; n < kPictureCount; ++n)
    EXPECT_EQ(0, std::memcmp(PictureBank + n * kPictureBytes, bank.data() + n * kPictureBytes, kPictureBytes))
        << "picture " << n;
  EXPECT_EQ(pomeliraAssetBlockEnd, PictureBank + kPictureCount * kPictureBytes);
}

TEST(AssetBlock, PalettesAreTheCommittedFilesAndTheBlackOnesAreZero) {
  const struct {
    const std::uint8_t* embedded;
    const char* file;
  } kPalettes[] = {{MainPalette, "/main.pal"}, {LogoPalette, "/logo.pal"}};
  for (const auto& palette : kPalettes) {
    const auto bytes = ReadContentFile(kContent + palette.file);
    ASSERT_EQ(bytes.size(), kPaletteBytes) << palette.file;
    EXPECT_EQ(0, std::memcmp(palette.embedded, bytes.data(), kPaletteBytes)) << palette.file;
  }
  auto zero = [](std::uint8_t b) { return b == 0; };
  EXPECT_TRUE(std::all_of(BlackPalette, BlackPalette + kPaletteBytes, zero));
  EXPECT_TRUE(std::all_of(InitialHardwarePalette, InitialHardwarePalette + kHardwarePaletteBytes, zero));
}

}  // namespace
