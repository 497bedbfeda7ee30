// xmprobes OUTDIR: writes small modules whose every row starts with a click on
// channel 0, so that the row starts of any player can be read off its audio.
// Channel 1 carries the timing effect each module is about.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/xm/XmWriter.h"

namespace {

struct Probe {
  const char* name;
  int rows, speed, tempo;
  std::vector<std::pair<int, xm::Cell>> effects;  // row, cell on channel 1
  std::vector<std::uint8_t> orders;
};

xm::Module Build(const Probe& p) {
  xm::Module m;
  m.name = p.name;
  m.channels = 2;
  m.speed = static_cast<uint16_t>(p.speed);
  m.tempo = static_cast<uint16_t>(p.tempo);
  m.orders = p.orders.empty() ? std::vector<std::uint8_t>{0} : p.orders;
  xm::Pattern pattern = xm::Pattern::Empty(static_cast<uint16_t>(p.rows), 2);
  for (int r = 0; r < p.rows; ++r) pattern.At(static_cast<unsigned>(r), 0) = {xm::Note("C-4"), 1, 0, 0, 0};
  for (const auto& [row, cell] : p.effects) pattern.At(static_cast<unsigned>(row), 1) = cell;
  m.patterns.push_back(pattern);
  xm::Instrument& in = m.instruments.emplace_back();
  in.keymap.fill(0);
  xm::Sample& s = in.samples.emplace_back();
  s.frames.assign(64, 0);
  for (int i = 0; i < 8; ++i) s.frames[static_cast<size_t>(i)] = 120;
  return m;
}

// Not a probe: a module that uses envelopes, ping-pong 16-bit samples and many
// effects, as a seed for the loader fuzz target.
xm::Module Seed() {
  xm::Module m;
  m.name = "seed";
  m.channels = 3;
  m.linearFrequencies = false;
  m.orders = {0, 1, 0};
  m.restart = 1;
  xm::Pattern a = xm::Pattern::Empty(16, 3);
  const xm::Cell cells[] = {
      {xm::Note("C-4"), 1, 0x40, 0x04, 0x46}, {xm::Note("E-4"), 2, 0xC4, 0x03, 0x10},
      {0, 0, 0x62, 0x0A, 0x03},               {xm::Note("G-3"), 1, 0, 0x09, 0x01},
      {xm::kKeyOff, 0, 0, 0x14, 0x02},        {xm::Note("C-5"), 2, 0xB3, 0x1B, 0x32},
      {0, 0, 0, 0x1D, 0x21},                  {xm::Note("A-4"), 1, 0xF2, 0x07, 0x34},
      {0, 0, 0, 0x19, 0x40},                  {0, 0, 0, 0x11, 0x02},
      {xm::Note("D-4"), 2, 0, 0x0E, 0x93},    {0, 0, 0, 0x15, 0x08},
      {xm::Note("F-4"), 1, 0, 0x00, 0x47},    {0, 0, 0, 0x21, 0x13},
      {0, 0, 0, 0x0E, 0xD2},                  {0, 0, 0x85, 0x06, 0x02},
  };
  for (unsigned r = 0; r < 16; ++r) a.At(r, r % 3) = cells[r];
  m.patterns.push_back(a);
  xm::Pattern b = xm::Pattern::Empty(8, 3);
  b.emptyAsNoData = true;
  m.patterns.push_back(b);
  for (int i = 0; i < 2; ++i) {
    xm::Instrument& in = m.instruments.emplace_back();
    in.keymap.fill(0);
    in.volumeEnvelope = {{{0, 64}, {10, 40}, {30, 50}, {60, 0}}, true, true, true, 1, 1, 2};
    in.panningEnvelope = {{{0, 0}, {20, 64}, {40, 32}}, true, false, true, 0, 0, 2};
    in.vibratoType = static_cast<uint8_t>(i);
    in.vibratoSweep = 8;
    in.vibratoDepth = 6;
    in.vibratoRate = 20;
    in.fadeout = 512;
    xm::Sample& s = in.samples.emplace_back();
    s.sixteenBit = i == 1;
    for (int f = 0; f < 48; ++f) s.frames.push_back(static_cast<int16_t>((f % 12 - 6) * (i ? 3000 : 15)));
    s.loop = i ? xm::LoopType::PingPong : xm::LoopType::Forward;
    s.loopStart = 8;
    s.loopLength = 30;
    s.finetune = static_cast<int8_t>(i ? -40 : 25);
    s.relativeNote = static_cast<int8_t>(i ? -12 : 3);
  }
  return m;
}

// A busy module for the render benchmark: every channel plays looped notes
// with envelopes, vibrato and slides, about two minutes long.
xm::Module Bench(uint16_t channels) {
  xm::Module m = Seed();
  m.name = "bench";
  m.channels = channels;
  m.linearFrequencies = true;
  m.orders.assign(16, 0);
  m.restart = 0;
  m.patterns.clear();
  xm::Pattern p = xm::Pattern::Empty(64, channels);
  const char* notes[] = {"C-3", "E-3", "G-3", "C-4", "E-4", "G-4", "C-5", "D-5"};
  for (unsigned r = 0; r < 64; r += 4) {
    for (unsigned c = 0; c < channels; ++c) {
      const uint8_t effect = c % 4 == 0 ? 0x04 : c % 4 == 1 ? 0x0A : c % 4 == 2 ? 0x00 : 0x03;
      const uint8_t param = c % 4 == 0 ? 0x38 : c % 4 == 1 ? 0x01 : c % 4 == 2 ? 0x37 : 0x08;
      p.At(r, c) = {xm::Note(notes[(r / 4 + c) % 8]), static_cast<uint8_t>(1 + c % 2), 0x30, effect, param};
    }
  }
  m.patterns.push_back(p);
  return m;
}

bool Write(const std::string& path, const xm::Module& m) {
  const std::vector<std::uint8_t> bytes = xm::WriteModule(m);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "xmprobes: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool seed = argc == 3 && std::string(argv[1]) == "--seed";
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--bench") {
    const int channels = argc == 4 ? std::atoi(argv[3]) : 16;
    if (channels < 1 || channels > 32) {
      std::fprintf(stderr, "xmprobes: --bench takes 1 to 32 channels\n");
      return 2;
    }
    const std::string name = "/bench" + std::to_string(channels) + ".xm";
    return Write(std::string(argv[2]) + name, Bench(static_cast<uint16_t>(channels))) ? 0 : 1;
  }
  if (argc != 2 && !seed) {
    std::fprintf(stderr, "usage: xmprobes OUTDIR | xmprobes --seed OUTDIR | xmprobes --bench OUTDIR [CHANNELS]\n");
    return 2;
  }
  if (seed) return Write(std::string(argv[2]) + "/seed.xm", Seed()) ? 0 : 1;
  const std::vector<Probe> probes = {
      {"plain", 16, 6, 125, {}, {}},
      {"fast", 32, 1, 255, {}, {}},
      {"speed_tempo", 16, 6, 125, {{2, {0, 0, 0, 0x0F, 3}}, {5, {0, 0, 0, 0x0F, 150}}, {9, {0, 0, 0, 0x0F, 77}}}, {}},
      {"pattern_delay", 12, 4, 125, {{1, {0, 0, 0, 0x0E, 0xE2}}, {6, {0, 0, 0, 0x0E, 0xE5}}}, {}},
      {"pattern_loop", 12, 3, 125, {{2, {0, 0, 0, 0x0E, 0x60}}, {4, {0, 0, 0, 0x0E, 0x63}}}, {}},
      {"break_jump", 16, 2, 140, {{5, {0, 0, 0, 0x0D, 0x10}}, {12, {0, 0, 0, 0x0B, 0x00}}}, {0, 0}},
      {"delay_in_loop", 10, 3, 130,
       {{1, {0, 0, 0, 0x0E, 0x60}}, {2, {0, 0, 0, 0x0E, 0xE1}}, {3, {0, 0, 0, 0x0E, 0x61}}}, {}},
  };
  for (const Probe& p : probes) {
    if (!Write(std::string(argv[1]) + "/" + p.name + ".xm", Build(p))) return 1;
  }
  return 0;
}
