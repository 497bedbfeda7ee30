// Reading stored reference spectra: a file cut short or empty must be
// refused, or a comparison against it could pass on nothing.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/music/BehaviourSpectra.h"

namespace {

struct ReadCase {
  const char* what;
  const char* text;
  bool accepted;
  std::size_t blocks;
};

TEST(BehaviourSpectra, ReadsWholeFilesAndRefusesCutOrEmptyOnes) {
  const ReadCase cases[] = {
      {"two blocks", "12.5 3:400 7:90\n11 4:300\n0\n0\n", true, 2},
      {"empty", "", false, 0},
      {"a block without its right side", "12.5 3:400\n11 4:300\n9 2:100\n", false, 0},
      {"cut inside the last line", "12.5 3:400\n11 4:3", false, 0},
      {"a spoiled line", "12.5 3:400\nnoise\n", false, 0},
  };
  const std::string path = ::testing::TempDir() + "spectra-read-test.spectra";
  for (const ReadCase& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    behaviour::Spectra s;
    EXPECT_EQ(behaviour::ReadSpectra(path, s), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(s.left.size(), c.blocks) << c.what;
    }
  }
  std::remove(path.c_str());
  behaviour::Spectra none;
  EXPECT_FALSE(behaviour::ReadSpectra(path, none)) << "a missing file";
}

}  // namespace
