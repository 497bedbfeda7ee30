// Plays the FT2 behaviour modules, with the linear mixer that plays as the
// tracker does, and judges each against the tracker's own rendering (or, where
// its author built it so, by both sides alike or by silence). Prints one line
// per module.
//
//   music_behaviour_suite DIR            judge every module listed in DIR/criteria.txt
//   music_behaviour_suite --figures IN.wav OUT.txt
//                                        the figures of a reference rendering,
//                                        and its spectra in OUT.spectra
//   music_behaviour_suite DIR MODULE   the same for one module, with the windows that differ
//   music_behaviour_suite DIR --wavs W judge another player's renderings, W/MODULE.wav, instead
//   music_behaviour_suite --measure IN.wav
//                                        what the criteria would see in a rendering
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "music/XmLoader.h"
#include "tests/music/BehaviourFigures.h"
#include "tests/music/BehaviourSpectra.h"
#include "tools/xmrender/Render.h"

namespace {

constexpr double kMaxSeconds = 60;
// Every window and block must sound as the tracker's rendering does. The
// comparison's own tolerances (a quarter of the loudest window where a note
// starts, 3 dB and a cosine of 0.90 per block) dwarf what rounding could move
// between builds: renders of the optimised build and the sanitized debug one
// are the same to the bit. A module the tracker renders as silence passes
// with a silent rendering.
bool CloseEnough(const behaviour::Mismatch& m, bool silentMatches = false) {
  if (m.compared == 0) return silentMatches;
  return m.differing == 0;
}
bool SpectraCloseEnough(const behaviour::Mismatch& m) { return m.differing == 0; }

// What the suite reads of a rendering: the coarse figures per 20 ms window
// (timing, level, panning) and the spectra per block (pitch).
struct Heard {
  std::vector<behaviour::Window> windows;
  behaviour::Spectra spectra;
};

Heard Hear(const std::int16_t* stereo, std::size_t frames) {
  return {behaviour::Figures(stereo, frames), behaviour::SpectraOf(stereo, frames)};
}

std::string SpectraPath(std::string figuresPath) {
  const std::size_t dot = figuresPath.rfind(".txt");
  if (dot != std::string::npos) figuresPath.resize(dot);
  return figuresPath + ".spectra";
}
// The loudest 20 ms a "silent" module may reach: ramps leave small pops.
constexpr float kSilentLevel = 400.0f;

// kEndless: a reference for a song the tracker plays for ever; ours plays on
// past where it sees the song start over, for as long as the reference.
enum class Criterion { kSides, kSilence, kReference, kEndless };

struct Entry {
  std::string module;
  Criterion criterion = Criterion::kSides;
  double seconds = 0;  // judge only this much of the start; 0: all
};

const std::map<std::string, Criterion> kCriterionNames = {
    {"sides", Criterion::kSides},
    {"silence", Criterion::kSilence},
    {"reference", Criterion::kReference},
    {"endless", Criterion::kEndless}};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

bool ReadCriteria(const std::string& path, std::vector<Entry>& out) {
  for (const std::string& line : Lines(path)) {
    std::istringstream fields(line);
    std::string module, name;
    if (!(fields >> module >> name) || !kCriterionNames.count(name)) {
      std::fprintf(stderr, "bad criteria line: %s\n", line.c_str());
      return false;
    }
    double seconds = 0;
    fields >> seconds;
    out.push_back({module, kCriterionNames.at(name), seconds});
  }
  return !out.empty();
}

bool ReadWav(const std::string& path, std::vector<std::int16_t>& stereo) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
    if (std::string(&bytes[at], 4) != "data") continue;
    const std::size_t size = std::min<std::size_t>(u32(at + 4), bytes.size() - at - 8) / 4 * 4;
    stereo.resize(size / 2);
    for (std::size_t i = 0; i < stereo.size(); ++i) {
      const auto lo = static_cast<std::uint8_t>(bytes[at + 8 + 2 * i]), hi = static_cast<std::uint8_t>(bytes[at + 9 + 2 * i]);
      stereo[i] = static_cast<std::int16_t>(lo | (hi << 8));
    }
    return true;
  }
  return false;
}

bool RenderModule(const std::string& path, const Entry& e, Heard& heard) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::Module module;
  if (!engine::LoadModule(bytes.data(), bytes.size(), module).ok) return false;
  const double seconds = e.seconds > 0 ? e.seconds : kMaxSeconds;
  const Rendering r = RenderSong(module, 44100, engine::Interpolation::kLinear, true, seconds, e.criterion == Criterion::kEndless);
  heard = Hear(r.stereo.data(), r.stereo.size() / 2);
  return true;
}

struct Verdict {
  bool pass = false;
  std::string detail;
  std::vector<std::size_t> windows;  // the ones that differ
  std::vector<std::size_t> blocks;   // the spectral blocks that differ
};

Verdict Combine(const behaviour::Mismatch& w, const behaviour::Mismatch& s, bool silentMatches = false) {
  char text[128];
  std::snprintf(text, sizeof text, "%d of %d windows differ, %d of %d blocks", w.differing, w.compared, s.differing,
                s.compared);
  return {CloseEnough(w, silentMatches) && SpectraCloseEnough(s), text, w.windows, s.windows};
}

void KeepStart(std::vector<behaviour::Window>& w, double seconds) {
  const auto windows = static_cast<std::size_t>(seconds * 44100 / behaviour::kWindowFrames);
  if (seconds > 0 && w.size() > windows) w.resize(windows);
}

// Whether a reference's spectra cover the rendering its figures cover: its
// last window may be short, so the frames lie within one window.
bool SpectraSpanFigures(std::size_t blocks, std::size_t windows) {
  const auto blocksOf = [](std::size_t frames) {
    return frames < behaviour::kBlockFrames ? 0 : (frames - behaviour::kBlockFrames) / behaviour::kBlockHop + 1;
  };
  if (windows == 0) return false;
  return blocks >= blocksOf((windows - 1) * behaviour::kWindowFrames + 1) && blocks <= blocksOf(windows * behaviour::kWindowFrames);
}

Verdict Judge(const std::string& dir, const Entry& e, Heard heard) {
  std::vector<behaviour::Window>& ours = heard.windows;
  KeepStart(ours, e.seconds);
  behaviour::KeepStart(heard.spectra, e.seconds);
  char text[96];
  switch (e.criterion) {
    case Criterion::kSilence: {
      const float loudest = behaviour::Loudest(ours);
      std::snprintf(text, sizeof text, "loudest %.0f", loudest);
      return {loudest <= kSilentLevel, text, {}, {}};
    }
    case Criterion::kSides:
      return Combine(behaviour::CompareSides(ours), behaviour::CompareSpectraSides(heard.spectra));
    case Criterion::kReference:
    case Criterion::kEndless: {
      std::vector<behaviour::Window> reference;
      if (!behaviour::ReadFigures(dir + "/reference/" + e.module + ".txt", reference)) return {false, "no reference", {}, {}};
      behaviour::Spectra spectra;
      if (!behaviour::ReadSpectra(SpectraPath(dir + "/reference/" + e.module + ".txt"), spectra) ||
          !SpectraSpanFigures(spectra.left.size(), reference.size())) {
        return {false, "no reference spectra, or cut short", {}, {}};
      }
      KeepStart(reference, e.seconds);
      behaviour::KeepStart(spectra, e.seconds);
      if (e.criterion == Criterion::kEndless) {
        // The tracker's rendering of a song without an end was cut somewhere: judge up to there.
        ours.resize(std::min(ours.size(), reference.size()));
        behaviour::KeepStart(heard.spectra, static_cast<double>(reference.size() * behaviour::kWindowFrames) / 44100);
      }
      const double gain = behaviour::GainRatio(ours, reference);
      // A reference that is silent throughout (the module cancels itself in
      // the tracker) is matched by silence, provided there is a rendering.
      const bool silentMatches = !ours.empty() && !reference.empty();
      return Combine(behaviour::CompareRenderings(ours, reference), behaviour::CompareSpectra(heard.spectra, spectra, gain),
                     silentMatches);
    }
  }
  return {};
}

void PrintWindows(const Verdict& v) {
  std::printf("  differing windows (20 ms each):");
  for (std::size_t w : v.windows) std::printf(" %zu", w);
  std::printf("\n  differing blocks (at seconds):");
  for (std::size_t b : v.blocks) std::printf(" %.2f", static_cast<double>(b * behaviour::kBlockHop) / 44100);
  std::printf("\n");
}

bool ReadRendering(const std::string& wavDir, const std::string& module, Heard& heard) {
  std::vector<std::int16_t> stereo;
  if (!ReadWav(wavDir + "/" + module + ".wav", stereo)) return false;
  heard = Hear(stereo.data(), stereo.size() / 2);
  return true;
}

int RunSuite(const std::string& dir, const std::string& only, const std::string& wavDir) {
  std::vector<Entry> entries;
  if (!ReadCriteria(dir + "/criteria.txt", entries)) return 2;
  int passed = 0, judged = 0;
  std::printf("%-28s %-10s %-6s %s\n", "module", "criterion", "result", "detail");
  for (const Entry& e : entries) {
    if (!only.empty() && e.module != only) continue;
    Heard heard;
    Verdict v{false, "does not load", {}, {}};
    const bool got = wavDir.empty() ? RenderModule(dir + "/" + e.module + ".xm", e, heard)
                                    : ReadRendering(wavDir, e.module, heard);
    if (got) v = Judge(dir, e, std::move(heard));
    std::string name;
    for (const auto& [text, criterion] : kCriterionNames) {
      if (criterion == e.criterion) name = text;
    }
    std::printf("%-28s %-10s %-6s %s\n", e.module.c_str(), name.c_str(), v.pass ? "pass" : "FAIL", v.detail.c_str());
    if (!only.empty()) PrintWindows(v);
    passed += v.pass;
    ++judged;
  }
  std::printf("%d of %d pass\n", passed, judged);
  return judged > 0 && passed == judged ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--figures" && argc == 4) {
    std::vector<std::int16_t> stereo;
    if (!ReadWav(argv[2], stereo)) return 2;
    const Heard heard = Hear(stereo.data(), stereo.size() / 2);
    return behaviour::WriteFigures(argv[3], heard.windows) && behaviour::WriteSpectra(SpectraPath(argv[3]), heard.spectra) ? 0 : 1;
  }
  if (mode == "--measure" && argc == 3) {
    std::vector<std::int16_t> stereo;
    if (!ReadWav(argv[2], stereo)) return 2;
    const auto w = behaviour::Figures(stereo.data(), stereo.size() / 2);
    const behaviour::Mismatch m = behaviour::CompareSides(w);
    std::printf("loudest %.0f sides %d/%d\n", behaviour::Loudest(w), m.differing, m.compared);
    return 0;
  }
  if (argc == 4 && std::string(argv[2]) == "--wavs") return RunSuite(mode, "", argv[3]);
  if ((argc == 2 || argc == 3) && !mode.empty() && mode[0] != '-') return RunSuite(mode, argc == 3 ? argv[2] : "", "");
  std::fprintf(stderr,
               "usage: music_behaviour_suite DIR [MODULE] | DIR --wavs WAVDIR | --figures IN.wav OUT.txt | --measure IN.wav\n");
  return 2;
}
