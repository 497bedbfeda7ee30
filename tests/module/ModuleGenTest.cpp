#include "tools/modulegen/ModuleGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tools/modulegen/Instruments.h"
#include "tools/modulegen/Recipe.h"
#include "tools/modulegen/Score.h"

namespace {

using modulegen::SourceError;

TEST(ModuleGen, RegeneratesTheCommittedModuleByteForByte) {
  std::ifstream in(POMELIRA_SOURCE_DIR "/assets/content/module.xm", std::ios::binary);
  std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
  std::vector<uint8_t> generated = modulegen::GenerateModule(POMELIRA_SOURCE_DIR "/assets/music");
  ASSERT_EQ(generated.size(), committed.size());
  EXPECT_TRUE(generated == committed)
      << "assets/content/module.xm is stale: run modulegen assets/music assets/content/module.xm";
}

std::string OnePattern(const std::string& phrases, const std::string& channels) {
  return "title T\norder p\ndrum K 1 C-4\n" + phrases + "\npattern p\n" + channels + "\n";
}

TEST(ScoreParser, PlacesPhrasesTransposedAndRepeated) {
  modulegen::Score s = modulegen::ParseScore(
      OnePattern("phrase a inst 5 step 16\n  A-2 . ^ C-3,v32,xA04\n"
                 "phrase k step 8\n  K,v40 .,u2 .,g3 .\n",
                 "d: k*2\nb: a+3\nh: a-12\nl: -\nfx l 5 F04"),
      "score.txt");
  ASSERT_EQ(s.patterns.size(), 1u);
  const xm::Pattern& p = s.patterns[0];
  auto cell = [&](int row, int ch) { return p.At(row, ch); };
  EXPECT_EQ(s.title, "T");
  EXPECT_EQ(s.orders, std::vector<uint8_t>{0});
  // drums: kick with volume at 0 and 32, slides after
  EXPECT_EQ(cell(0, 0).note, xm::Note("C-4"));
  EXPECT_EQ(cell(0, 0).instrument, 1);
  EXPECT_EQ(cell(0, 0).volume, 0x10 + 40);
  EXPECT_EQ(cell(8, 0).volume, 0x70 + 2);
  EXPECT_EQ(cell(16, 0).volume, 0xF0 + 3);
  EXPECT_TRUE(cell(24, 0).IsEmpty());
  EXPECT_EQ(cell(32, 0).note, xm::Note("C-4"));
  // bass up a minor third; harmony down an octave; key off untouched
  EXPECT_EQ(cell(0, 1).note, xm::Note("C-3"));
  EXPECT_EQ(cell(0, 1).instrument, 5);
  EXPECT_EQ(cell(32, 1).note, xm::kKeyOff);
  EXPECT_EQ(cell(48, 1).note, xm::Note("D#3"));
  EXPECT_EQ(cell(48, 1).effect, 0x0A);
  EXPECT_EQ(cell(48, 1).param, 0x04);
  EXPECT_EQ(cell(0, 2).note, xm::Note("A-1"));
  EXPECT_EQ(cell(5, 3).effect, 0x0F);
  EXPECT_EQ(cell(5, 3).param, 0x04);
}

TEST(ScoreParser, RefusesMistakesWithTheirLine) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {OnePattern("phrase a inst 5 step 16\n A-2", "d: a\nb: -\nh: -\nl: -"), "16 rows, not 64"},
      {OnePattern("phrase a inst 5 step 32\n A-2 A-2 A-2", "d: a\nb: -\nh: -\nl: -"),
       "runs past row 63"},
      {OnePattern("phrase a step 64\n A-2", "d: a\nb: -\nh: -\nl: -"), "no inst"},
      {OnePattern("phrase a inst 5 step 64\n H-2", "d: a\nb: -\nh: -\nl: -"), "not a note"},
      {OnePattern("phrase a inst 5 step 64\n A-2,q3", "d: a\nb: -\nh: -\nl: -"), "unknown suffix"},
      {OnePattern("phrase a inst 5 step 64\n A-2,v65", "d: a\nb: -\nh: -\nl: -"), "0..64"},
      {OnePattern("phrase a inst 5 step 64\n A-2,xZZZ", "d: a\nb: -\nh: -\nl: -"), "effect"},
      {OnePattern("phrase a inst 5 step 64\n B-7", "d: a+1\nb: -\nh: -\nl: -"), "out of range"},
      {OnePattern("", "d: nothing\nb: -\nh: -\nl: -"), "no phrase \"nothing\""},
      {OnePattern("", "x: -"), "not a channel"},
      {OnePattern("phrase a inst 5 step 64\n A-2,x447", "d: a\nb: -\nh: -\nl: -\nfx d 0 F04"),
       "has an effect already"},
      {"order missing\npattern p\n d: -\n", "unknown pattern \"missing\""},
  };
  for (const auto& c : cases) {
    try {
      modulegen::ParseScore(c.text, "score.txt");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("score.txt:", 0), 0u) << e.what();
    }
  }
}

TEST(FitPatternBytes, ReachesTheExactSizeOrSaysWhy) {
  auto patterns = [] {
    std::vector<xm::Pattern> ps(2, xm::Pattern::Empty(4, 2));
    ps[0].At(0, 0) = {xm::Note("C-4"), 1, 0, 0, 0};
    ps[1].At(3, 1) = {0, 0, 0x20, 0x0F, 0x04};
    return ps;
  };
  const size_t packed = 2 * 9 + 16 + 2 + 3;  // 16 cells, +2 for the note, +3 for vol+effect
  for (size_t extra : {0u, 1u, 2u, 3u, 5u, 9u, 40u}) {
    std::vector<xm::Pattern> ps = patterns();
    modulegen::FitPatternBytes(ps, packed + extra);
    EXPECT_EQ(xm::PatternBytes(ps[0]) + xm::PatternBytes(ps[1]), packed + extra) << extra;
    EXPECT_EQ(ps[0].At(0, 0).note, xm::Note("C-4"));  // content never changes
  }
  std::vector<xm::Pattern> ps = patterns();
  EXPECT_THROW(modulegen::FitPatternBytes(ps, packed - 1), SourceError);
  EXPECT_THROW(modulegen::FitPatternBytes(ps, packed + 16 * 5 + 1), SourceError);
}

TEST(Recipes, RefuseUnknownKeysAndWrongBudgets) {
  const std::string kick =
      "[1] Kick\nkind = thump\nrelnote = 12\nlength = 100\nstart_hz = 100\nend_hz = 50\n"
      "sweep_ms = 10\ndecay_ms = 50\nclick = 0\npeak = 0.9\nvolume = 64\nfinetune = 0\n"
      "panning = 128\n";
  auto build = [](const std::string& text, uint32_t frames) {
    return modulegen::BuildInstruments(modulegen::ParseRecipes(text, "instruments.txt"), frames);
  };
  std::vector<xm::Instrument> built = build(kick, 100);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].samples.at(0).frames.size(), 100u);
  EXPECT_EQ(built[0].samples[0].relativeNote, 12);
  // Two one-shots struck together: a layer is a recipe under its prefix and
  // sounds at its level; the sum takes the instrument's peak.
  const std::string layered =
      "[1] Kick and crash\nkind = layers\nrelnote = 19\nlength = 100\n"
      "kick.kind = thump\nkick.level = 1\nkick.start_hz = 100\nkick.end_hz = 50\n"
      "kick.sweep_ms = 10\nkick.decay_ms = 50\nkick.click = 0\npeak = 0.9\nvolume = 64\n"
      "finetune = 0\npanning = 128\n";
  const std::string kickOnly = layered + "layers = kick\n";
  const std::string withCrash = layered + "layers = kick crash\n" +
      "crash.kind = metal\ncrash.level = 0.5\ncrash.decay_ms = 20\ncrash.partials_hz = 3000\n"
      "crash.ring = 0.3\ncrash.highpass = 0.3\n";
  const std::vector<int16_t> kickAlone = build(kickOnly, 100)[0].samples.at(0).frames;
  const std::vector<int16_t> both = build(withCrash, 100)[0].samples.at(0).frames;
  int peak = 0;
  for (int16_t v : kickAlone) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_EQ(peak, 114);  // 127 * 0.9
  EXPECT_NE(kickAlone, both);
  const struct {
    std::string text;
    uint32_t frames;
    std::string message;
  } cases[] = {
      {kick + "colour = red\n", 100, "unknown key \"colour\""},
      {kick, 99, "room for 99"},
      {kick + "volume = 3\n", 100, "twice"},
      {"[2] Two\n", 100, "instrument 1 expected"},
      {"kind = thump\n", 100, "before the first"},
      {"[1] Odd\nkind = tone\nrelnote = 7\nattack = 0\nloop_periods = 1\n", 100, "relnote 0, 12"},
      {kickOnly + "kick.colour = red\n", 100, "unknown key \"colour\""},
      {layered + "layers = kick crash\ncrash.kind = tone\ncrash.level = 1\n", 100, "one-shot kind"},
      {layered + "layers = kick crash\ncrash.level = 1\n", 100, "no \"crash.kind\""},
  };
  for (const auto& c : cases) {
    try {
      build(c.text, c.frames);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
