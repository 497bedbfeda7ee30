#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "assets/pictures/ContentFiles.h"
#include "tests/assets/ContentFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
const std::string kContent = POMELIRA_TEST_CONTENT;

int Distinct(const Bytes& palette) {
  std::set<std::array<std::uint8_t, 3>> seen;
  for (int i = 0; i < 256; ++i) seen.insert({palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]});
  return static_cast<int>(seen.size());
}

bool SameEntry(const Bytes& a, const Bytes& b, int i) {
  return a[i * 3] == b[i * 3] && a[i * 3 + 1] == b[i * 3 + 1] && a[i * 3 + 2] == b[i * 3 + 2];
}

// Every broken rule of the two coloured palettes, as text.
std::vector<std::string> PaletteFaults(const Bytes& main, const Bytes& logo) {
  std::vector<std::string> faults;
  if (main.size() != 768 || logo.size() != 768) return {"size"};
  for (const Bytes* p : {&main, &logo})
    for (std::uint8_t c : *p)
      if (c > 63) faults.push_back(p == &main ? "main component" : "logo component");
  const Bytes black(768, 0), white(768, 63);
  if (!SameEntry(main, black, 0)) faults.push_back("main entry 0");
  if (!SameEntry(main, white, 255)) faults.push_back("main entry 255");
  if (Distinct(main) != 245) faults.push_back("main distinct");
  if (Distinct(logo) != 244) faults.push_back("logo distinct");
  if (!SameEntry(logo, main, 0)) faults.push_back("logo entry 0");
  for (int i = 34; i < 256; ++i)
    if (!SameEntry(logo, main, i)) faults.push_back("logo entry " + std::to_string(i));
  int differing = 0;
  for (int i = 1; i <= 33; ++i) differing += !SameEntry(logo, main, i);
  if (differing != 30) faults.push_back("logo differs in " + std::to_string(differing));
  return faults;
}

TEST(ContentFiles, PalettesKeepEveryRule) {
  const Bytes main = ReadContentFile(kContent + "/main.pal"), logo = ReadContentFile(kContent + "/logo.pal");
  EXPECT_EQ(PaletteFaults(main, logo), std::vector<std::string>{});
}

TEST(ContentFiles, PaletteRulesCatchBrokenPalettes) {
  const Bytes main = ReadContentFile(kContent + "/main.pal"), logo = ReadContentFile(kContent + "/logo.pal");
  ASSERT_EQ(main.size(), 768u);
  const struct {
    const char* what;
    bool inLogo;
    int offset;
    std::uint8_t value;
    const char* fault;
  } kCases[] = {
      {"a component above 63", false, 100 * 3 + 1, 64, "main component"},
      {"white entry dimmed", false, 255 * 3, 62, "main entry 255"},
      {"logo strays above 33", true, 200 * 3 + 2, 1, "logo entry 200"},
      {"logo component above 63", true, 5 * 3, 200, "logo component"},
  };
  for (const auto& c : kCases) {
    Bytes m = main, l = logo;
    (c.inLogo ? l : m)[c.offset] = c.value;
    const auto faults = PaletteFaults(m, l);
    EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << c.what;
  }
}

TEST(ContentFiles, EachPictureUsesExactlyItsPaletteIndices) {
  const std::set<int> caption{0, 7}, line{0, 8};
  const std::set<int> kIndices[25] = {
      {0, 8, 18}, caption, caption, caption, caption, caption, caption, caption, caption, caption, caption,
      caption, {0, 8, 22, 25, 30, 35, 151, 174}, {0, 8, 19, 25, 29, 30, 35, 151, 174},
      line, line, line, line, line, line,
      {0, 1, 2, 6, 9, 10, 11, 12, 14}, {0, 3}, {0, 3, 12, 31, 45, 232}, {0, 3, 17, 29, 30, 31}, line};
  const Bytes bank = ReadContentFile(kContent + "/pictures.bin");
  ASSERT_EQ(bank.size(), 25u * 64000);
  for (int n = 0; n < 25; ++n) {
    const std::set<int> used(bank.begin() + n * 64000, bank.begin() + (n + 1) * 64000);
    EXPECT_EQ(used, kIndices[n]) << "picture " << n;
    // Index 0 is the background: the frame's corner pixels show it.
    EXPECT_EQ(bank[n * 64000 + 319], 0) << "picture " << n;
  }
}

TEST(ContentFiles, GeneratorRemakesTheCommittedFilesByteForByte) {
  for (const art::ContentFile& file : art::MakeContentFiles())
    EXPECT_TRUE(file.bytes == ReadContentFile(kContent + "/" + file.name)) << file.name << " differs: run picturegen";
}

}  // namespace
