/*
 * Turns score text into a Score, one line at a time: the text after ';' is dropped, the rest is
 * split into words, and the first word picks a handler. Phrase lines fill a named list of steps.
 * Pattern lines copy those steps, transposed and repeated, into the cells of the newest pattern.
 * Finish then maps the order names to pattern numbers. block_ says whether an indented line
 * belongs to a phrase or a pattern. Because lookups happen as each line is read, a drum must come
 * before the phrases that use it, and a phrase before the patterns that place it; order names may
 * come before their patterns.
 */
#include "tools/modulegen/Score.h"

#include <map>
#include <sstream>

#include "tools/modulegen/Recipe.h"

namespace modulegen {
namespace {

// Indexed by channel number: d is 0, b 1, h 2, l 3.
constexpr const char* kChannelNames = "dbhl";

// One phrase token: its cell goes on the first of its rows, and the rows after it are left as they
// are.
struct Step {
  int rows = 1;
  xm::Cell cell;
  bool isNote = false;  // a pitched note that transposition moves
};

struct Phrase {
  std::vector<Step> steps;
  int rows = 0;
};

struct Drum {
  uint8_t instrument;
  uint8_t note;
};

// getline gives no empty last piece, so "A-3,v40" splits into "A-3" and "v40", and "A-3," into
// "A-3" alone.
std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// XM effect letters: 0-9 then A-Z as 10..35.
int EffectNumber(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

class ScoreParser {
 public:
  ScoreParser(const std::string& fileName) : file_(fileName) {}

  // line_ counts blank and comment-only lines too, so error messages give the line in the file.
  // Finish runs only after the last line, which is why order lines may name patterns defined
  // further down.
  Score Parse(const std::string& text) {
    std::istringstream in(text);
    for (std::string raw; std::getline(in, raw);) {
      ++line_;
      size_t cut = raw.find(';');
      std::string content = cut == std::string::npos ? raw : raw.substr(0, cut);
      std::vector<std::string> words = Words(content);
      if (words.empty()) continue;
      Line(words, content);
    }
    Finish();
    return std::move(score_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw SourceError(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  // Whole numbers only, with both bounds inclusive: "2.5" fails the v != int(v) test, and "64"
  // passes for 1..64.
  int Number(const std::string& w, int low, int high) const {
    double v = 0;
    if (!ParseNumber(w, v) || v != static_cast<int>(v) || v < low || v > high)
      Fail("\"" + w + "\" is not a number in " + std::to_string(low) + ".." +
           std::to_string(high));
    return static_cast<int>(v);
  }

  // The four keywords close any open phrase or pattern block. Keywords are tested before the
  // block, so a step token spelt like a keyword is never read as a step.
  void Line(const std::vector<std::string>& w, const std::string& content) {
    const std::string& key = w[0];
    if (key == "title") {
      // Everything after the first "title" is kept, inner spaces included: "title  My Song" gives
      // "My Song".
      score_.title = content.substr(content.find("title") + 5);
      score_.title.erase(0, score_.title.find_first_not_of(" \t"));
      score_.title.erase(score_.title.find_last_not_of(" \t\r") + 1);
      block_ = Block::None;
    } else if (key == "order") {
      // Each name keeps its line so that Finish can report where an unknown pattern was named.
      for (size_t i = 1; i < w.size(); ++i) orderNames_.push_back({w[i], line_});
      block_ = Block::None;
    } else if (key == "message") {
      std::string text = content.substr(content.find("message") + 7);
      // Only one leading space is dropped, so any further indentation stays in the message line.
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      text.erase(text.find_last_not_of(" \t\r") + 1);
      score_.message.push_back(text);
      block_ = Block::None;
    } else if (key == "drum") {
      if (w.size() != 4 || w[1].size() != 1 || w[1][0] < 'A' || w[1][0] > 'Z')
        Fail("drum is: drum LETTER instrument note");
      // Redefining a letter overwrites it, and that affects only the phrases parsed after it. A
      // drum key is a single letter and note names are longer, so the two cannot clash.
      drums_[w[1][0]] = {static_cast<uint8_t>(Number(w[2], 1, 128)), Note(w[3])};
      block_ = Block::None;
    } else if (key == "phrase") {
      StartPhrase(w);
    } else if (key == "pattern") {
      StartPattern(w);
    } else if (block_ == Block::Phrase) {
      for (const std::string& token : w) PhraseToken(token);
    } else if (block_ == Block::Pattern) {
      PatternLine(w);
    } else {
      Fail("unexpected \"" + key + "\"");
    }
  }

  // Turns the writer's error into a SourceError that carries the current file and line.
  uint8_t Note(const std::string& text) const {
    try {
      return xm::Note(text);
    } catch (const xm::XmWriteError& e) {
      Fail(e.what());
    }
  }

  // instrument_ and step_ are reset here, so one phrase's options never carry into the next.
  void StartPhrase(const std::vector<std::string>& w) {
    if (w.size() < 2) Fail("phrase needs a name");
    if (phrases_.count(w[1])) Fail("phrase \"" + w[1] + "\" defined twice");
    phraseName_ = w[1];
    phrases_[phraseName_] = Phrase{};
    instrument_ = 0;
    step_ = 1;
    for (size_t i = 2; i + 1 < w.size(); i += 2) {
      if (w[i] == "inst") instrument_ = static_cast<uint8_t>(Number(w[i + 1], 1, 128));
      else if (w[i] == "step") step_ = Number(w[i + 1], 1, 64);
      else Fail("phrase options are inst N and step N");
    }
    // Catches an option left without a value: "phrase a inst" has three words, the loop never
    // runs, and this check fails it.
    if (w.size() % 2 != 0) Fail("phrase options are inst N and step N");
    block_ = Block::Phrase;
  }

  // step_ set by "@N" stays in force for the rest of the phrase, across lines, until the next
  // phrase header. "_N" ignores step_.
  void PhraseToken(const std::string& token) {
    if (token == "|") return;
    Phrase& phrase = phrases_[phraseName_];
    if (token[0] == '@') {
      step_ = Number(token.substr(1), 1, 64);
      return;
    }
    if (token[0] == '_') {
      Step rest;
      rest.rows = Number(token.substr(1), 1, 256);
      phrase.steps.push_back(rest);
      phrase.rows += rest.rows;
      return;
    }
    std::vector<std::string> parts = Split(token, ',');
    Step step;
    step.rows = step_;
    const std::string& head = parts[0];
    if (head == "^") {
      // A key off has isNote false, so transposition leaves it alone; a drum step below is left
      // alone the same way.
      step.cell.note = xm::kKeyOff;
    } else if (head.size() == 1 && drums_.count(head[0])) {
      step.cell.note = drums_[head[0]].note;
      step.cell.instrument = drums_[head[0]].instrument;
    } else if (head != ".") {
      step.cell.note = Note(head);
      // The note is parsed first, so a badly written note is reported before a missing inst.
      if (instrument_ == 0) Fail("phrase \"" + phraseName_ + "\" has notes but no inst");
      step.cell.instrument = instrument_;
      step.isNote = true;
    }
    for (size_t i = 1; i < parts.size(); ++i) Suffix(parts[i], step);
    phrase.steps.push_back(step);
    phrase.rows += step.rows;
  }

  // Later suffixes overwrite earlier ones in the volume column. Worked values: v40 gives 0x10+40 =
  // 0x38, d3 gives 0x63 and g15 gives 0xFF.
  void Suffix(const std::string& s, Step& step) {
    if (s.size() >= 2 && s[0] == 'v') {
      step.cell.volume = static_cast<uint8_t>(0x10 + Number(s.substr(1), 0, 64));
    } else if (s.size() >= 2 && (s[0] == 'd' || s[0] == 'u' || s[0] == 'g')) {
      // Volume-column commands: slide down, slide up, glide to the note.
      const int base = s[0] == 'd' ? 0x60 : s[0] == 'u' ? 0x70 : 0xF0;
      step.cell.volume = static_cast<uint8_t>(base + Number(s.substr(1), 1, 15));
    } else if (s.size() >= 2 && s[0] == 'i') {
      // A note value of 0 counts as no note here.
      if (step.cell.note == 0 || step.cell.note == xm::kKeyOff) Fail("iN needs a note");
      step.cell.instrument = static_cast<uint8_t>(Number(s.substr(1), 1, 128));
    } else if (s.size() == 4 && s[0] == 'x') {
      SetEffect(s.substr(1), step.cell);
    } else {
      Fail("unknown suffix \"" + s + "\"");
    }
  }

  // "A04" gives effect 10 with param 0x04, and "447" gives effect 4 with param 0x47.
  void SetEffect(const std::string& e, xm::Cell& cell) const {
    if (e.size() != 3) Fail("\"" + e + "\" is not an effect like A04");
    int effect = EffectNumber(e[0]);
    int high = HexDigit(e[1]), low = HexDigit(e[2]);
    if (effect < 0 || high < 0 || low < 0)
      Fail("\"" + e + "\" is not an effect like A04");
    cell.effect = static_cast<uint8_t>(effect);
    cell.param = static_cast<uint8_t>(high * 16 + low);
  }

  // A pattern's number is its index in patternNames, and Finish writes that index into the order
  // list. channelsDone_ is reset for each pattern.
  void StartPattern(const std::vector<std::string>& w) {
    if (w.size() != 2) Fail("pattern needs one name");
    for (const std::string& n : score_.patternNames)
      if (n == w[1]) Fail("pattern \"" + w[1] + "\" defined twice");
    score_.patternNames.push_back(w[1]);
    score_.patterns.push_back(xm::Pattern::Empty(kRows, kChannels));
    channelsDone_.assign(kChannels, false);
    block_ = Block::Pattern;
  }

  int Channel(const std::string& name) const {
    std::string n = name;
    // Both "d:" and "d" are accepted.
    if (!n.empty() && n.back() == ':') n.pop_back();
    for (int c = 0; c < kChannels; ++c)
      if (n.size() == 1 && n[0] == kChannelNames[c]) return c;
    Fail("\"" + name + "\" is not a channel (d b h l)");
  }

  // A channel line writes whole cells, so an fx placed before it on a row where a step begins is
  // overwritten. A channel that is never named stays empty and is not checked.
  void PatternLine(const std::vector<std::string>& w) {
    xm::Pattern& p = score_.patterns.back();
    if (w[0] == "fx") {
      if (w.size() != 4) Fail("fx is: fx CHANNEL ROW EFFECT");
      xm::Cell& cell = p.At(Number(w[2], 0, kRows - 1), Channel(w[1]));
      if (cell.effect || cell.param) Fail("fx on a cell that has an effect already");
      SetEffect(w[3], cell);
      return;
    }
    int channel = Channel(w[0]);
    if (channelsDone_[channel]) Fail("channel " + w[0] + " given twice");
    channelsDone_[channel] = true;
    int row = 0;
    for (size_t i = 1; i < w.size(); ++i) {
      // "-" fills the rest of the channel, so any phrase after it fails because it runs past row
      // 63.
      if (w[i] == "-") {
        row = kRows;
        continue;
      }
      row = PlacePhrase(w[i], channel, row);
    }
    // Each channel given must add up to exactly 64 rows: a single 32-row phrase fails here.
    if (row != kRows)
      Fail("channel " + w[0] + " of pattern " + score_.patternNames.back() + " has " +
           std::to_string(row) + " rows, not 64");
  }

  // name, name+N, name-N, each optionally *count.
  int PlacePhrase(const std::string& use, int channel, int row) {
    // The count after '*' is split off first: "bassA+5*2" repeats bassA raised by 5 twice, while
    // "bassA*2+5" fails. A phrase whose name holds '+' or '-' cannot be placed.
    std::string name = use;
    int repeat = 1, transpose = 0;
    size_t star = name.find('*');
    if (star != std::string::npos) {
      repeat = Number(name.substr(star + 1), 1, 64);
      name = name.substr(0, star);
    }
    size_t sign = name.find_first_of("+-");
    if (sign != std::string::npos) {
      transpose = Number(name.substr(sign + 1), 0, 48) * (name[sign] == '-' ? -1 : 1);
      name = name.substr(0, sign);
    }
    auto it = phrases_.find(name);
    if (it == phrases_.end()) Fail("no phrase \"" + name + "\"");
    xm::Pattern& p = score_.patterns.back();
    for (int r = 0; r < repeat; ++r) {
      for (const Step& s : it->second.steps) {
        // A step must fit whole: a 4-row step that starts on row 62 fails.
        if (row + s.rows > kRows) Fail("phrase \"" + name + "\" runs past row 63");
        xm::Cell cell = s.cell;
        if (s.isNote) {
          // Only pitched notes move, and the result must stay within 1..96.
          int note = cell.note + transpose;
          if (note < 1 || note > 96) Fail("phrase \"" + use + "\" transposes out of range");
          cell.note = static_cast<uint8_t>(note);
        }
        p.At(row, channel) = cell;
        row += s.rows;
      }
    }
    return row;
  }

  // Pattern names are unique, so each order name adds exactly one entry. line_ is moved back to
  // the order line so the error points there.
  void Finish() {
    for (const auto& [name, line] : orderNames_) {
      bool found = false;
      for (size_t i = 0; i < score_.patternNames.size(); ++i) {
        if (score_.patternNames[i] == name) {
          score_.orders.push_back(static_cast<uint8_t>(i));
          found = true;
        }
      }
      if (!found) {
        line_ = line;
        Fail("order names an unknown pattern \"" + name + "\"");
      }
    }
    // Reported against the file's last line, since line_ still holds the final count.
    if (score_.orders.empty()) Fail("no order list");
  }

  enum class Block { None, Phrase, Pattern };
  std::string file_;
  int line_ = 0;
  Score score_;
  std::vector<std::pair<std::string, int>> orderNames_;
  std::map<char, Drum> drums_;
  std::map<std::string, Phrase> phrases_;
  std::string phraseName_;
  uint8_t instrument_ = 0;
  int step_ = 1;
  Block block_ = Block::None;
  std::vector<bool> channelsDone_;
};

}  // namespace

// Each call builds a fresh parser, so no phrases, drums or line count carry over from an earlier
// score.
Score ParseScore(const std::string& text, const std::string& fileName) {
  return ScoreParser(fileName).Parse(text);
}

}  // namespace modulegen
