/*
 * Reads the two source texts, parses them into recipes and a score, and assembles an XM module
 * whose size must match ModuleLayout exactly. The patterns are padded to their byte budget first.
 * The 12 sampled instruments then fill the sample budget, and the sample-less instruments after
 * them carry the score's message lines as names. Only then is the size of the whole module
 * checked. Writer errors are rethrown as SourceError so that callers handle one error type.
 */
#include "tools/modulegen/ModuleGen.h"

#include <fstream>
#include <sstream>

#include "tools/modulegen/Instruments.h"
#include "tools/modulegen/Recipe.h"
#include "tools/modulegen/Score.h"

namespace modulegen {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t TotalPatternBytes(const std::vector<xm::Pattern>& patterns) {
  size_t total = 0;
  for (const xm::Pattern& p : patterns) total += xm::PatternBytes(p);
  return total;
}

// One pass over every cell: `from` cells that `want` selects become `to`
// while the growth still fits in `missing`.
void Grow(std::vector<xm::Pattern>& patterns, size_t& missing, xm::CellPacking from,
          xm::CellPacking to, bool emptyCells) {
  // Stops as soon as nothing is missing. A cell whose growth would overshoot is left alone, so a
  // later cell with a smaller gain can still close the gap.
  for (xm::Pattern& p : patterns) {
    for (xm::Cell& c : p.cells) {
      if (missing == 0) return;
      if (c.packing != from || c.IsEmpty() != emptyCells) continue;
      xm::Cell grown = c;
      grown.packing = to;
      size_t gain = xm::CellBytes(grown) - xm::CellBytes(c);
      if (gain > 0 && gain <= missing) {
        c = grown;
        missing -= gain;
      }
    }
  }
}

}  // namespace

size_t FitPatternBytes(std::vector<xm::Pattern>& patterns, size_t bytes) {
  size_t now = TotalPatternBytes(patterns);
  if (now > bytes)
    throw SourceError("the score packs to " + std::to_string(now) + " bytes, " +
                      std::to_string(now - bytes) + " more than the module's " +
                      std::to_string(bytes));
  // `spare` is returned unchanged while `missing` is consumed by the passes below.
  const size_t spare = bytes - now;
  size_t missing = spare;
  using P = xm::CellPacking;
  // Non-empty cells are grown before empty ones. Auto becomes Raw before Raw becomes AllFields, so
  // a cell raised in the first pass can be raised again in the second.
  Grow(patterns, missing, P::Auto, P::Raw, false);
  Grow(patterns, missing, P::Raw, P::AllFields, false);
  Grow(patterns, missing, P::Auto, P::Raw, true);
  Grow(patterns, missing, P::Raw, P::AllFields, true);
  if (missing != 0)
    throw SourceError("the score is too sparse: " + std::to_string(missing) +
                      " pattern bytes cannot be reached by packing choices");
  return spare;
}

xm::Module BuildModule(const std::string& instrumentsText, const std::string& scoreText,
                       size_t* spareBytes) {
  std::vector<Recipe> recipes = ParseRecipes(instrumentsText, "instruments.txt");
  Score score = ParseScore(scoreText, "score.txt");
  // Counts are checked before anything is built, so the later size check only reflects packing and
  // sample lengths.
  if (recipes.size() != ModuleLayout::kSampledInstruments)
    throw SourceError("instruments.txt must describe 12 instruments");
  if (score.patterns.size() != ModuleLayout::kPatterns)
    throw SourceError("score.txt must define 17 patterns");
  // With 29 instruments of which 12 have samples, at most 17 message lines fit.
  if (score.message.size() > ModuleLayout::kInstruments - ModuleLayout::kSampledInstruments)
    throw SourceError("the message has more lines than there are sample-less instruments");

  xm::Module m;
  m.name = score.title;
  m.trackerName = "FastTracker v2.00   ";
  m.version = 0x0104;
  m.headerSize = 276;
  m.restart = 0;
  m.channels = kChannels;
  m.linearFrequencies = false;
  m.speed = 6;
  m.tempo = 125;
  m.orders = score.orders;
  m.patterns = std::move(score.patterns);
  // Throws when the score is too dense or too sparse for the 7559-byte budget.
  size_t spare = FitPatternBytes(m.patterns, ModuleLayout::kPatternBytes);
  if (spareBytes) *spareBytes = spare;
  m.instruments = BuildInstruments(recipes, ModuleLayout::kSampleBytes);
  // Appends instruments 13 to 29. Each takes the matching message line as its name or stays
  // unnamed.
  for (size_t i = ModuleLayout::kSampledInstruments; i < ModuleLayout::kInstruments; ++i) {
    xm::Instrument& empty = m.instruments.emplace_back();
    size_t line = i - ModuleLayout::kSampledInstruments;
    if (line < score.message.size()) empty.name = score.message[line];
  }
  if (xm::ModuleBytes(m) != ModuleLayout::kTotalBytes)
    throw SourceError("the module takes " + std::to_string(xm::ModuleBytes(m)) +
                      " bytes instead of 249140");
  return m;
}

std::vector<uint8_t> GenerateModule(const std::string& musicDir, size_t* spareBytes) {
  // The files are read outside the try, so a missing file reaches the caller as ReadText's own
  // SourceError.
  std::string instruments = ReadText(musicDir + "/instruments.txt");
  std::string score = ReadText(musicDir + "/score.txt");
  try {
    return xm::WriteModule(BuildModule(instruments, score, spareBytes));
  } catch (const xm::XmWriteError& e) {
    throw SourceError(std::string("the sources describe a module XM cannot hold: ") + e.what());
  }
}

}  // namespace modulegen
