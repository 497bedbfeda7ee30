// Instrument recipes: the readable source of the module's twelve samples.
//
// A recipe file holds blocks like
//
//   [5] Bass                       ; instrument number and name
//   kind      = tone               ; which synthesiser makes the sample
//   relnote   = 36                 ; semitones above 8363 Hz at C-4
//   harmonics = 24
//   envelope  = 0:64 20:48 ...     ; volume envelope, tick:value pairs
//
// Text after ';' or '#' is a comment. Every key must be used by the
// synthesiser or the instrument builder, so a misspelt key is an error
// instead of a silent default.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace modulegen {

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Recipe {
 public:
  Recipe(int number, std::string name, std::string file, int line)
      : number_(number), name_(std::move(name)), where_(file + ":" + std::to_string(line)) {}

  int Number() const { return number_; }
  const std::string& Name() const { return name_; }
  void Set(const std::string& key, const std::string& value, int line);

  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string Text(const std::string& key) const;
  double Num(const std::string& key) const;
  double Num(const std::string& key, double fallback) const;
  int Int(const std::string& key) const;
  int Int(const std::string& key, int fallback) const;
  std::vector<double> Nums(const std::string& key) const;
  std::vector<std::string> Words(const std::string& key) const;

  // The keys that begin with `prefix` (e.g. "kick."), without it, plus the
  // shared `relnote`: one layer of a layered instrument. The parent counts
  // them as used; the layer's own CheckAllUsed catches a misspelt one.
  Recipe Layer(const std::string& prefix) const;

  // Throws when a key was never asked for.
  void CheckAllUsed() const;
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  int number_;
  std::string name_;
  std::string where_;
  std::map<std::string, std::string> values_;
  mutable std::set<std::string> used_;
};

std::vector<Recipe> ParseRecipes(const std::string& text, const std::string& fileName);

// Shared by the score parser: a decimal number, the whole text.
bool ParseNumber(const std::string& text, double& out);

}  // namespace modulegen
