/*
 * Parses the instruments text into Recipe objects and gives them typed lookups. The text is a
 * series of "[n] name" headers, each followed by "key = value" lines. A comment starts at ';' or
 * '#' and runs to the end of the line, and blank lines are skipped. Every lookup through Text
 * records its key as used, so CheckAllUsed, called last, rejects keys nothing read. Errors are
 * thrown as SourceError naming the file, the instrument and, where known, the line.
 */
#include "tools/modulegen/Recipe.h"

#include <cstdlib>
#include <sstream>

namespace modulegen {
namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string StripComment(const std::string& line) {
  size_t cut = line.find_first_of(";#");
  return cut == std::string::npos ? line : line.substr(0, cut);
}

}  // namespace

bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "1.5" parses, while "1.5x" and "" fail.
  return end == text.c_str() + text.size();
}

void Recipe::Set(const std::string& key, const std::string& value, int line) {
  // emplace leaves an existing key in place and reports false, which makes a repeated key an
  // error.
  if (!values_.emplace(key, value).second)
    throw SourceError(where_ + ": instrument " + std::to_string(number_) + " sets \"" + key +
                      "\" twice (line " + std::to_string(line) + ")");
}

void Recipe::Fail(const std::string& what) const {
  throw SourceError(where_ + ": instrument " + std::to_string(number_) + " (" + name_ + "): " +
                    what);
}

std::string Recipe::Text(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) Fail("missing \"" + key + "\"");
  used_.insert(key);
  return it->second;
}

double Recipe::Num(const std::string& key) const {
  double v = 0;
  if (!ParseNumber(Text(key), v)) Fail("\"" + key + "\" is not a number");
  return v;
}

double Recipe::Num(const std::string& key, double fallback) const {
  // When the key is absent it is not marked as used, so optional keys never trip CheckAllUsed.
  return Has(key) ? Num(key) : fallback;
}

int Recipe::Int(const std::string& key) const {
  double v = Num(key);
  // Only values with no fraction pass: 3.0 gives 3, while 3.5 fails.
  if (v != static_cast<double>(static_cast<int>(v))) Fail("\"" + key + "\" is not a whole number");
  return static_cast<int>(v);
}

int Recipe::Int(const std::string& key, int fallback) const {
  return Has(key) ? Int(key) : fallback;
}

std::vector<std::string> Recipe::Words(const std::string& key) const {
  std::istringstream in(Text(key));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<double> Recipe::Nums(const std::string& key) const {
  std::vector<double> nums;
  for (const std::string& w : Words(key)) {
    double v = 0;
    if (!ParseNumber(w, v)) Fail("\"" + key + "\" has a non-number \"" + w + "\"");
    nums.push_back(v);
  }
  return nums;
}

// Copies the keys that start with `prefix`, with the prefix removed: with prefix "a.", "a.kind"
// becomes "kind". The originals are marked used in this recipe. The layer also takes this recipe's
// relnote, which must exist or Text fails.
Recipe Recipe::Layer(const std::string& prefix) const {
  Recipe layer(number_, name_ + " " + prefix, where_, 0);
  layer.where_ = where_;
  for (const auto& [key, value] : values_) {
    // rfind at position 0 succeeds only when the key begins with the prefix.
    if (key.rfind(prefix, 0) != 0) continue;
    layer.values_.emplace(key.substr(prefix.size()), value);
    used_.insert(key);
  }
  if (!layer.Has("kind")) Fail("no \"" + prefix + "kind\"");
  layer.values_.emplace("relnote", Text("relnote"));
  return layer;
}

void Recipe::CheckAllUsed() const {
  for (const auto& [key, value] : values_)
    if (!used_.count(key)) Fail("unknown key \"" + key + "\"");
}

std::vector<Recipe> ParseRecipes(const std::string& text, const std::string& fileName) {
  std::vector<Recipe> recipes;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNumber;
    std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    auto fail = [&](const std::string& what) {
      throw SourceError(fileName + ":" + std::to_string(lineNumber) + ": " + what);
    };
    if (line[0] == '[') {
      size_t close = line.find(']');
      double number = 0;
      // In "[3] bass", the text between the brackets must be a number.
      if (close == std::string::npos || !ParseNumber(line.substr(1, close - 1), number))
        fail("expected \"[number] name\"");
      int expected = static_cast<int>(recipes.size()) + 1;
      // Instruments must be numbered 1, 2, 3 and so on, in order.
      if (number != expected) fail("instrument " + std::to_string(expected) + " expected here");
      recipes.emplace_back(expected, Trim(line.substr(close + 1)), fileName, lineNumber);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) fail("expected \"key = value\"");
    // Every key must follow a header.
    if (recipes.empty()) fail("a key before the first [instrument]");
    recipes.back().Set(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), lineNumber);
  }
  return recipes;
}

}  // namespace modulegen
