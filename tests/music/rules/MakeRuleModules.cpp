// Writes the small modules that exercise the tracker's rules no behaviour
// module reaches: each one plays a rule's cases in turn, so that breaking any
// case changes the song's waveform, and music_ft2_songs judges it whole
// against the tracker's own rendering (make-sketches.sh). The committed .xm
// files are this program's output:
//   music_rule_modules OUTDIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/xm/XmWriter.h"

namespace {

// A cell as a tracker shows it: "C-4 01 40 E31", with dots for empty fields.
// The volume column is its byte in hex; the effect a letter and two hex digits.
xm::Cell ParseCell(const std::string& text) {
  xm::Cell c;
  const std::string note = text.substr(0, 3), instrument = text.substr(4, 2), volume = text.substr(7, 2),
                    effect = text.substr(10, 3);
  if (note != "...") c.note = xm::Note(note);
  if (instrument != "..") c.instrument = static_cast<uint8_t>(std::stoi(instrument, nullptr, 16));
  if (volume != "..") c.volume = static_cast<uint8_t>(std::stoi(volume, nullptr, 16));
  if (effect != "...") {
    const char letter = effect[0];
    c.effect = static_cast<uint8_t>(letter <= '9' ? letter - '0' : letter - 'A' + 10);
    c.param = static_cast<uint8_t>(std::stoi(effect.substr(1), nullptr, 16));
  }
  return c;
}

// Rows of one channel's cells each; a row may list fewer cells than channels.
using Score = std::vector<std::vector<std::string>>;

xm::Pattern PatternOf(const Score& score, uint16_t channels) {
  xm::Pattern p = xm::Pattern::Empty(static_cast<uint16_t>(score.size()), channels);
  for (unsigned row = 0; row < score.size(); ++row) {
    for (unsigned ch = 0; ch < score[row].size(); ++ch) p.At(row, ch) = ParseCell(score[row][ch]);
  }
  return p;
}

// A looped wave rich in harmonics: a pitch or level off by a little shows
// sample by sample.
xm::Instrument Saw(int8_t finetune = 0) {
  xm::Instrument in;
  in.keymap.fill(0);
  xm::Sample& s = in.samples.emplace_back();
  for (int i = 0; i < 64; ++i) s.frames.push_back(static_cast<int16_t>(-96 + i * 3));
  s.loop = xm::LoopType::Forward;
  s.loopLength = 64;
  s.finetune = finetune;
  return in;
}

xm::Module Song(const std::string& name, const Score& score, std::vector<xm::Instrument> instruments,
                bool linear = true, uint16_t channels = 2) {
  xm::Module m;
  m.name = name;
  m.channels = channels;
  m.linearFrequencies = linear;
  m.speed = 6;
  m.tempo = 125;
  m.orders = {0};
  m.patterns.push_back(PatternOf(score, channels));
  m.instruments = std::move(instruments);
  return m;
}

// Rxy with every volume change of the table, each from volume 32 so that
// none is clamped away; then beside a volume-column volume and panning, and
// counted from a volume column's scratch byte.
xm::Module Retrig() {
  Score s;
  for (int x = 0; x < 16; ++x) {
    char cell[16];
    s.push_back({"C-4 01 .. C20"});
    std::snprintf(cell, sizeof cell, "... .. .. R%X2", x);
    s.push_back({cell});
    std::snprintf(cell, sizeof cell, "... .. .. R%X3", x);
    s.push_back({cell});
  }
  s.push_back({"C-4 01 28 R83"});
  s.push_back({"... .. C4 R83"});
  s.push_back({"... .. 62 R83"});
  s.push_back({"... .. .. R00"});
  s.push_back({"=== .. .. ..."});
  return Song("retrig volume", s, {Saw()});
}

// Volume slides and their memories, fine slides and theirs, the volume
// column's slides, key-off and cut by tick.
xm::Module Volume() {
  const Score s = {
      {"C-4 01 20 ...", "C-5 01 40 ..."}, {"... .. .. A02", "... .. .. A20"}, {"... .. .. A00", "... .. .. 500"},
      {"... .. .. 600", "... .. .. A00"}, {"... .. .. EA3", "... .. .. EB4"}, {"... .. .. EA0", "... .. .. EB0"},
      {"... .. .. EA0", "... .. .. EB0"}, {"... .. 93 ...", "... .. 84 ..."}, {"... .. 90 ...", "... .. 80 ..."},
      {"... .. 72 ...", "... .. 63 ..."}, {"... .. 70 ...", "... .. 60 ..."}, {"... .. 1C ...", "... .. 50 ..."},
      {"... .. .. EC3", "... .. .. K02"}, {"C-4 01 .. K12", "C-5 01 .. ..."}, {"... .. .. ...", "... .. .. EC0"},
      {"... .. .. ...", "... .. .. ..."},
  };
  return Song("volume rules", s, {Saw()});
}

// Slides of the period and their memories, glissando on and off, and E5x
// beside notes, every finetune step.
xm::Module Pitch() {
  Score s = {
      {"C-4 01 .. 102", "C-5 01 .. 203"}, {"... .. .. 100", "... .. .. 200"}, {"... .. .. E13", "... .. .. E24"},
      {"... .. .. E10", "... .. .. E20"}, {"... .. .. X15", "... .. .. X26"}, {"... .. .. X10", "... .. .. X20"},
      {"... .. .. E31", "... .. .. E31"}, {"G-4 .. .. 308", "A#4 .. .. 30C"}, {"... .. .. 300", "... .. .. 300"},
      {"C-4 .. .. 300", "F-4 .. .. 300"}, {"... .. .. E30", "... .. .. E30"}, {"G-4 .. .. 308", "C-5 .. .. 30C"},
      {"... .. .. 300", "... .. .. 300"},
  };
  for (int x = 0; x < 16; ++x) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "A-4 01 .. E5%X", x);
    s.push_back({cell, "=== .. .. ..."});
  }
  return Song("pitch rules", s, {Saw()});
}

// Arpeggio and glissando at both ends of the period search: the lowest and
// highest notes, at the flattest and sharpest finetunes.
xm::Module PeriodEnds(bool linear) {
  Score s;
  for (const char* note : {"C-0", "C#0", "A#7", "B-7"}) {
    for (int instrument : {1, 2}) {
      char cell[16];
      std::snprintf(cell, sizeof cell, "%s %02X .. 0C7", note, instrument);
      s.push_back({cell});
      s.push_back({"... .. .. 037"});
    }
  }
  s.push_back({"B-7 01 .. E31"});
  s.push_back({"C-0 .. .. 3FF"});
  s.push_back({"... .. .. 3FF"});
  s.push_back({"C-0 02 .. ..."});
  s.push_back({"B-7 .. .. 3FF"});
  s.push_back({"... .. .. 3FF"});
  s.push_back({"=== .. .. ..."});
  return Song(linear ? "period ends linear" : "period ends amiga", s, {Saw(-128), Saw(127)}, linear);
}

// Lxx into rising and falling lines of the volume envelope (a falling one's
// step is read as a byte), onto points and past the last, with and without
// the volume envelope's sustain, which decides whether the panning envelope
// moves too.
xm::Module EnvelopePosition() {
  std::vector<xm::Instrument> instruments;
  for (bool sustain : {false, true}) {
    xm::Instrument in = Saw();
    in.volumeEnvelope = {{{0, 64}, {20, 8}, {40, 56}, {60, 16}}, true, sustain, false, 3, 0, 0};
    in.panningEnvelope = {{{0, 0}, {30, 64}, {60, 32}}, true, false, false, 0, 0, 0};
    instruments.push_back(in);
  }
  Score s;
  for (int instrument : {1, 2}) {
    for (const char* l : {"L05", "L14", "L2D", "L14", "L28", "L40", "L3B", "L00"}) {
      char cell[16];
      std::snprintf(cell, sizeof cell, "C-4 %02X .. ...", instrument);
      s.push_back({cell});
      std::snprintf(cell, sizeof cell, "... .. .. %s", l);
      s.push_back({cell});
      s.push_back({"... .. .. ..."});
    }
  }
  return Song("envelope position", s, instruments);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: music_rule_modules OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, xm::Module> modules[] = {
      {"rule-retrig", Retrig()},
      {"rule-volume", Volume()},
      {"rule-pitch", Pitch()},
      {"rule-period-ends-linear", PeriodEnds(true)},
      {"rule-period-ends-amiga", PeriodEnds(false)},
      {"rule-envelope-position", EnvelopePosition()},
  };
  for (const auto& [name, module] : modules) {
    const std::vector<uint8_t> bytes = xm::WriteModule(module);
    std::ofstream out(dir + "/" + name + ".xm", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
