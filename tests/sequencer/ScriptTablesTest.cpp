// The script's tables against a separate hand-written copy of the design
// (timeline-script.txt). The whole-pass tests check that the worker follows
// the tables; this checks that the tables say what the demo should show.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sequencer/TimelineTables.h"

namespace {

struct Title {
  std::string from, to;
  unsigned picture, stepMs;
};

struct Cue {
  unsigned order, row, picture;
};

struct Script {
  std::vector<Title> titles;
  std::vector<Cue> cues;
  unsigned endingOrder = 0, endingRow = 0, endingPicture = 0, endingStepMs = 0;
};

std::vector<Cue> ReadCues(unsigned order, std::istringstream& line) {
  std::vector<Cue> cues;
  std::string cue;
  while (line >> cue) {
    const std::size_t arrow = cue.find('>');
    cues.push_back({order, static_cast<unsigned>(std::stoul(cue.substr(0, arrow))),
                    static_cast<unsigned>(std::stoul(cue.substr(arrow + 1)))});
  }
  return cues;
}

Script ReadScript() {
  Script script;
  std::map<unsigned, std::vector<Cue>> byOrder;
  std::ifstream file(POMELIRA_TIMELINE_SCRIPT);
  EXPECT_TRUE(file.good()) << POMELIRA_TIMELINE_SCRIPT;
  std::string text;
  while (std::getline(file, text)) {
    std::istringstream line(text);
    std::string kind;
    if (!(line >> kind) || kind[0] == '#') continue;
    unsigned order = 0;
    if (kind == "title") {
      Title t;
      line >> t.from >> t.to >> t.picture >> t.stepMs;
      script.titles.push_back(t);
    } else if (kind == "cues" && line >> order) {
      byOrder[order] = ReadCues(order, line);
    } else if (kind == "repeat" && line >> order) {
      unsigned model = 0;
      line >> model;
      for (Cue cue : byOrder.at(model)) byOrder[order].push_back({order, cue.row, cue.picture});
    } else if (kind == "ending") {
      line >> script.endingOrder >> script.endingRow >> script.endingPicture >> script.endingStepMs;
    } else {
      ADD_FAILURE() << "unreadable line: " << text;
    }
  }
  for (const auto& [order, cues] : byOrder) script.cues.insert(script.cues.end(), cues.begin(), cues.end());
  return script;
}

const char* NameOf(TitlePalette palette) {
  switch (palette) {
    case TitlePalette::kBlack: return "Black";
    case TitlePalette::kMain: return "Main";
    case TitlePalette::kLogo: return "Logo";
  }
  return "?";
}

TEST(ScriptTables, TitlesAreTheDesignsEightFades) {
  const Script script = ReadScript();
  ASSERT_EQ(script.titles.size(), kTitleCount);
  for (std::uint32_t t = 0; t < kTitleCount; ++t) {
    SCOPED_TRACE(testing::Message() << "title " << t + 1);
    EXPECT_EQ(NameOf(titleFrom[t]), script.titles[t].from);
    EXPECT_EQ(NameOf(titleTo[t]), script.titles[t].to);
    EXPECT_EQ(titlePicture[t], script.titles[t].picture);
    EXPECT_EQ(titleStepMs[t], script.titles[t].stepMs);
  }
}

TEST(ScriptTables, CuesAreTheDesignsListInItsOrder) {
  const Script script = ReadScript();
  ASSERT_EQ(script.cues.size(), kCueCount);
  for (std::uint32_t c = 0; c < kCueCount; ++c) {
    SCOPED_TRACE(testing::Message() << "cue " << c + 1);
    EXPECT_EQ(cueOrder[c], script.cues[c].order);
    EXPECT_EQ(cueRow[c], script.cues[c].row);
    EXPECT_EQ(cuePicture[c], script.cues[c].picture);
  }
}

TEST(ScriptTables, EndingIsTheDesigns) {
  const Script script = ReadScript();
  EXPECT_EQ(kEndingOrder, script.endingOrder);
  EXPECT_EQ(kEndingRow, script.endingRow);
  EXPECT_EQ(kEndingPicture, script.endingPicture);
  EXPECT_EQ(kEndingStepMs, script.endingStepMs);
}

}  // namespace
