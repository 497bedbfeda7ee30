#include "tools/modulegen/Synth.h"

#include <algorithm>

#include "tools/modulegen/ExactMath.h"

namespace modulegen {
namespace {

constexpr double kBaseRate = 8363.0;
constexpr uint32_t kNoiseLeadIn = 256;

double SampleRate(const Recipe& r) { return kBaseRate * ExactExp2(r.Num("relnote") / 12.0); }

uint32_t PeriodFrames(const Recipe& r) {
  int rel = r.Int("relnote");
  if (rel < 0 || rel % 12 != 0 || rel > 48) r.Fail("a pitched kind needs relnote 0, 12, .. 48");
  return 32u << (rel / 12);
}

// Decay from 1 to 0 over `frames`, exponential in shape (steepness k), ending
// exactly at 0 so the steady part after it joins without a step.
double SettleCurve(uint32_t t, uint32_t frames, double k = 5.0) {
  if (frames == 0 || t >= frames) return 0.0;
  double end = ExactExp(-k);
  double now = ExactExp(-k * static_cast<double>(t) / static_cast<double>(frames));
  return (now - end) / (1.0 - end);
}

// A sine table of one loop: every partial of a pitched sample has a whole
// number of cycles per loop, so its value at frame t is table[(c*t) % L].
std::vector<double> SineTable(uint32_t size) {
  std::vector<double> table(size);
  for (uint32_t i = 0; i < size; ++i)
    table[i] = ExactSin(kTwoPi * static_cast<double>(i) / static_cast<double>(size));
  return table;
}

// Soft ramp at the end of a one-shot so the last frame is silent.
void FadeTail(std::vector<double>& wave, uint32_t frames) {
  frames = std::min<uint32_t>(frames, static_cast<uint32_t>(wave.size()));
  for (uint32_t i = 0; i < frames; ++i)
    wave[wave.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(frames);
}

void FadeIn(std::vector<double>& wave, uint32_t frames) {
  frames = std::min<uint32_t>(frames, static_cast<uint32_t>(wave.size()));
  for (uint32_t i = 0; i < frames; ++i)
    wave[i] *= static_cast<double>(i) / static_cast<double>(frames);
}

// One-pole filters, run in place.
void LowPass(std::vector<double>& w, double amount) {
  double y = 0;
  for (double& x : w) {
    y += amount * (x - y);
    x = y;
  }
}
void HighPass(std::vector<double>& w, double amount) {
  double low = 0;
  for (double& x : w) {
    low += amount * (x - low);
    x -= low;
  }
}

// Drum body: a sine whose pitch falls from start_hz to end_hz, with an
// exponential decay and a short noise click for the attack.
SynthSample Thump(const Recipe& r, uint32_t length) {
  const double rate = SampleRate(r);
  const double startHz = r.Num("start_hz"), endHz = r.Num("end_hz");
  const double sweep = r.Num("sweep_ms") / 1000.0, decay = r.Num("decay_ms") / 1000.0;
  const double click = r.Num("click");
  const double drive = r.Num("drive", 1.0);
  NoiseSource noise(static_cast<uint32_t>(r.Number()) * 7919u);
  SynthSample s;
  s.wave.resize(length);
  double phase = 0;
  for (uint32_t i = 0; i < length; ++i) {
    double t = i / rate;
    double hz = endHz + (startHz - endHz) * ExactExp(-t / sweep);
    double body = ExactSin(phase) * drive;
    body = body / (1.0 + (body < 0 ? -body : body) * (drive - 1.0) / drive);  // soft saturation
    double tick = t < 0.003 ? noise.Next() * click * (1.0 - t / 0.003) : 0.0;
    s.wave[i] = (body + tick) * ExactExp(-t / decay);
    phase += kTwoPi * hz / rate;
    if (phase > kTwoPi) phase -= kTwoPi;
  }
  FadeIn(s.wave, 8);
  FadeTail(s.wave, length / 16);
  return s;
}

// Snare: a short tuned body under high-passed noise.
SynthSample Snare(const Recipe& r, uint32_t length) {
  const double rate = SampleRate(r);
  const double toneHz = r.Num("tone_hz"), toneDecay = r.Num("tone_decay_ms") / 1000.0;
  const double noiseDecay = r.Num("noise_decay_ms") / 1000.0, noiseMix = r.Num("noise_mix");
  NoiseSource noise(static_cast<uint32_t>(r.Number()) * 104729u);
  std::vector<double> hiss(length);
  for (double& x : hiss) x = noise.Next();
  HighPass(hiss, r.Num("highpass"));
  LowPass(hiss, r.Num("lowpass"));
  SynthSample s;
  s.wave.resize(length);
  double phase = 0;
  for (uint32_t i = 0; i < length; ++i) {
    double t = i / rate;
    double body = ExactSin(phase) * ExactExp(-t / toneDecay);
    s.wave[i] = body * (1.0 - noiseMix) + hiss[i] * noiseMix * ExactExp(-t / noiseDecay);
    phase += kTwoPi * toneHz * (1.0 + 0.5 * ExactExp(-t / 0.01)) / rate;
    if (phase > kTwoPi) phase -= kTwoPi;
  }
  FadeIn(s.wave, 16);
  FadeTail(s.wave, length / 16);
  return s;
}

// Hats and cymbals: noise with a metallic edge of clipped square partials,
// high-passed, with an exponential decay.
SynthSample Metal(const Recipe& r, uint32_t length) {
  const double rate = SampleRate(r);
  const double decay = r.Num("decay_ms") / 1000.0;
  const std::vector<double> partials = r.Nums("partials_hz");
  const double ring = r.Num("ring");
  NoiseSource noise(static_cast<uint32_t>(r.Number()) * 15485863u);
  SynthSample s;
  s.wave.resize(length);
  std::vector<double> phases(partials.size(), 0.0);
  for (uint32_t i = 0; i < length; ++i) {
    double metal = 0;
    for (size_t p = 0; p < partials.size(); ++p) {
      metal += phases[p] < 0.5 ? 1.0 : -1.0;
      phases[p] += partials[p] / rate;
      if (phases[p] >= 1.0) phases[p] -= 1.0;
    }
    if (!partials.empty()) metal /= static_cast<double>(partials.size());
    s.wave[i] = noise.Next() * (1.0 - ring) + metal * ring;
  }
  HighPass(s.wave, r.Num("highpass"));
  HighPass(s.wave, r.Num("highpass"));
  for (uint32_t i = 0; i < length; ++i) {
    double t = i / rate;
    s.wave[i] *= ExactExp(-t / decay);
  }
  FadeIn(s.wave, 8);
  FadeTail(s.wave, length / 8);
  return s;
}

double HarmonicAmplitude(const std::string& wave, int h, double duty) {
  if (wave == "saw") return 1.0 / h;
  if (wave == "square") return h % 2 ? 1.0 / h : 0.0;
  if (wave == "triangle") return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (static_cast<double>(h) * h) : 0.0;
  if (wave == "sine") return h == 1 ? 1.0 : 0.0;
  if (wave == "pulse") return ExactSin(kPi * h * duty) / h;
  return 0.0;
}

// Pitched tone: detuned voices of one additive waveform; the brightness
// falls from bright_start to bright_end (harmonic numbers) over the attack,
// then the loop repeats the settled sound.
SynthSample Tone(const Recipe& r) {
  const uint32_t period = PeriodFrames(r);
  const uint32_t periods = static_cast<uint32_t>(r.Int("loop_periods"));
  const uint32_t loop = period * periods;
  const uint32_t attack = static_cast<uint32_t>(r.Int("attack"));
  const std::string wave = r.Text("wave");
  const double duty = r.Num("duty", 0.5);
  const int harmonics = r.Int("harmonics");
  const std::vector<double> detune = r.Nums("voices");  // cycle offsets per loop
  const double brightStart = r.Num("bright_start"), brightEnd = r.Num("bright_end");
  const double level2 = r.Num("second_wave_mix", 0.0);
  const std::string wave2 = level2 > 0 ? r.Text("second_wave") : wave;
  // A chord: frequency ratios to the root (just intonation keeps the loop short).
  const std::vector<double> chord = r.Has("chord") ? r.Nums("chord") : std::vector<double>{1.0};
  const std::vector<double> chordLevels =
      r.Has("chord_levels") ? r.Nums("chord_levels") : std::vector<double>(chord.size(), 1.0);
  if (chordLevels.size() != chord.size()) r.Fail("chord and chord_levels differ in count");
  if (HarmonicAmplitude(wave, 1, duty) == 0.0 && wave != "triangle") r.Fail("unknown wave");
  const std::vector<double> table = SineTable(loop);
  const uint32_t length = attack + loop;
  std::vector<double> cutoff(length);
  for (uint32_t t = 0; t < length; ++t)
    cutoff[t] = brightEnd + (brightStart - brightEnd) * SettleCurve(t, attack);
  SynthSample s;
  s.wave.assign(length, 0.0);
  for (size_t n = 0; n < chord.size(); ++n)
  for (size_t v = 0; v < detune.size(); ++v) {
    const int64_t cycles = RoundToInt(chord[n] * periods) + static_cast<int64_t>(detune[v]);
    const uint64_t offset = static_cast<uint64_t>(v + n) * loop / 5;
    if (static_cast<uint64_t>(cycles * harmonics) * 2 >= loop) r.Fail("harmonics alias");
    for (int h = 1; h <= harmonics; ++h) {
      double amp = (HarmonicAmplitude(wave, h, duty) * (1.0 - level2) +
                    HarmonicAmplitude(wave2, h, duty) * level2) * chordLevels[n];
      if (amp == 0.0) continue;
      const uint64_t step = static_cast<uint64_t>(cycles * h);
      for (uint32_t t = 0; t < length; ++t) {
        double ratio = h / cutoff[t];
        double ratio2 = ratio * ratio;
        double gain = 1.0 / (1.0 + ratio2 * ratio2);
        s.wave[t] += amp * gain * table[(step * t + offset * h) % loop];
      }
    }
  }
  FadeIn(s.wave, static_cast<uint32_t>(r.Int("fade_in")));
  s.loop = xm::LoopType::Forward;
  s.loopStart = attack;
  s.loopLength = loop;
  return s;
}

// Bell: inharmonic partials (ratios to the fundamental) that each decay to a
// floor during the attack; the loop holds the quiet ringing tail.
SynthSample Bell(const Recipe& r) {
  const uint32_t period = PeriodFrames(r);
  const uint32_t periods = static_cast<uint32_t>(r.Int("loop_periods"));
  const uint32_t loop = period * periods;
  const uint32_t attack = static_cast<uint32_t>(r.Int("attack"));
  const std::vector<double> ratios = r.Nums("ratios");
  const std::vector<double> levels = r.Nums("levels");
  const double floor = r.Num("floor");
  if (ratios.size() != levels.size()) r.Fail("ratios and levels differ in count");
  const std::vector<double> table = SineTable(loop);
  SynthSample s;
  s.wave.assign(attack + loop, 0.0);
  for (size_t p = 0; p < ratios.size(); ++p) {
    const uint64_t cycles = static_cast<uint64_t>(RoundToInt(ratios[p] * periods));
    if (cycles * 2 >= loop) r.Fail("a bell partial aliases");
    // Higher partials die faster and ring on more quietly.
    const uint32_t life = static_cast<uint32_t>(attack / (1.0 + 0.6 * p));
    const double rest = p == 0 ? floor : floor * 0.2;
    std::vector<double> env(attack + loop);
    for (uint32_t t = 0; t < attack + loop; ++t)
      env[t] = rest + (1.0 - rest) * SettleCurve(t, life, 4.0);
    for (uint32_t t = 0; t < attack + loop; ++t)
      s.wave[t] += levels[p] * env[t] * table[(cycles * t) % loop];
  }
  FadeIn(s.wave, 16);
  s.loop = xm::LoopType::Forward;
  s.loopStart = attack;
  s.loopLength = loop;
  return s;
}

// Filtered noise made circular (the filters run twice round the loop), so the
// whole sample loops without a seam: wind, surf, risers with portamento.
SynthSample NoiseLoop(const Recipe& r) {
  const uint32_t length = static_cast<uint32_t>(r.Int("loop"));
  if (length < kNoiseLeadIn) r.Fail("loop shorter than its lead-in");
  NoiseSource noise(static_cast<uint32_t>(r.Number()) * 2654435761u);
  std::vector<double> white(length);
  for (double& x : white) x = noise.Next();
  const double low = r.Num("lowpass"), high = r.Num("highpass");
  const double resonance = r.Num("resonance");
  // Two-pole resonant band around the low-pass corner.
  double band = 0, lp = 0, hpLow = 0;
  std::vector<double> out(length);
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t i = 0; i < length; ++i) {
      double hp = white[i] - lp - resonance * band;
      band += low * hp;
      lp += low * band;
      double y = lp;
      hpLow += high * (y - hpLow);
      out[i] = y - hpLow;
    }
  }
  // The loop's own tail, faded in, leads into it: no step at the start and
  // none at the loop point.
  SynthSample s;
  s.wave.assign(out.end() - kNoiseLeadIn, out.end());
  FadeIn(s.wave, kNoiseLeadIn);
  s.wave.insert(s.wave.end(), out.begin(), out.end());
  s.loop = xm::LoopType::Forward;
  s.loopStart = kNoiseLeadIn;
  s.loopLength = length;
  return s;
}

struct Vowel {
  const char* name;
  double f1, f2, f3;
};
constexpr Vowel kVowels[] = {{"a", 800, 1150, 2900}, {"e", 400, 1700, 2600},
                             {"i", 300, 2200, 3000}, {"o", 450, 800, 2830},
                             {"u", 325, 700, 2530}};

double FormantGain(const Vowel& v, double hz, double width) {
  double g = 0;
  const double centres[3] = {v.f1, v.f2, v.f3};
  const double weights[3] = {1.0, 0.6, 0.25};
  for (int k = 0; k < 3; ++k) {
    double d = (hz - centres[k]) / width;
    g += weights[k] / (1.0 + d * d);
  }
  return g;
}

// Voice: a buzzing tone shaped by vowel formants, one vowel per chunk so the
// sample offset command picks a vowel; the last vowel loops.
SynthSample Voice(const Recipe& r) {
  const uint32_t period = PeriodFrames(r);
  const uint32_t chunk = static_cast<uint32_t>(r.Int("chunk"));
  if (chunk % period != 0 || chunk % 256 != 0) r.Fail("chunk must hold whole periods and 256s");
  const std::vector<std::string> names = r.Words("vowels");
  const double pitchHz = SampleRate(r) / period;  // the tone at C-4
  const double width = r.Num("formant_width");
  const int harmonics = static_cast<int>(period / 2 - 1);
  std::vector<const Vowel*> vowels;
  for (const std::string& n : names) {
    const Vowel* found = nullptr;
    for (const Vowel& v : kVowels)
      if (n == v.name) found = &v;
    if (!found) r.Fail("unknown vowel \"" + n + "\"");
    vowels.push_back(found);
  }
  const uint32_t length = chunk * static_cast<uint32_t>(vowels.size());
  const std::vector<double> table = SineTable(period);
  // Spectrum per vowel, then a short crossfade between neighbours.
  std::vector<std::vector<double>> spectra;
  for (const Vowel* v : vowels) {
    std::vector<double> amp(harmonics + 1, 0.0);
    for (int h = 1; h <= harmonics; ++h) amp[h] = FormantGain(*v, h * pitchHz, width) / h;
    spectra.push_back(amp);
  }
  const uint32_t blend = 256;
  SynthSample s;
  s.wave.assign(length, 0.0);
  for (uint32_t t = 0; t < length; ++t) {
    uint32_t c = t / chunk, within = t % chunk;
    double mix = 1.0;
    if (c > 0 && within < blend) mix = static_cast<double>(within) / blend;
    double sum = 0;
    for (int h = 1; h <= harmonics; ++h) {
      double a = spectra[c][h] * mix + (c > 0 ? spectra[c - 1][h] * (1.0 - mix) : 0.0);
      sum += a * table[(static_cast<uint64_t>(h) * t) % period];
    }
    s.wave[t] = sum;
  }
  FadeIn(s.wave, 32);
  s.loop = xm::LoopType::Forward;
  s.loopStart = length - chunk;
  s.loopLength = chunk;
  return s;
}

// Several one-shot sounds struck together (a kick under a crash): each layer
// is a recipe of its own under a prefix ("kick.decay_ms"), made at the
// instrument's rate and length, scaled to its peak and weighed by its level.
SynthSample Layers(const Recipe& r, uint32_t length) {
  SynthSample s;
  s.wave.assign(length, 0.0);
  for (const std::string& name : r.Words("layers")) {
    Recipe layer = r.Layer(name + ".");
    const double level = layer.Num("level");
    const std::string kind = layer.Text("kind");
    if (kind != "thump" && kind != "snare" && kind != "metal")
      r.Fail("layer \"" + name + "\" must be a one-shot kind");
    SynthSample part = Synthesise(layer, length);
    double peak = 0;
    for (double v : part.wave) peak = std::max(peak, v < 0 ? -v : v);
    if (peak == 0) r.Fail("layer \"" + name + "\" is silent");
    for (uint32_t i = 0; i < length; ++i) s.wave[i] += part.wave[i] * level / peak;
    layer.CheckAllUsed();
  }
  return s;
}

}  // namespace

uint32_t RecipeLength(const Recipe& r) {
  const std::string kind = r.Text("kind");
  if (kind == "tone" || kind == "bell")
    return static_cast<uint32_t>(r.Int("attack")) +
           PeriodFrames(r) * static_cast<uint32_t>(r.Int("loop_periods"));
  if (kind == "noise") return static_cast<uint32_t>(r.Int("loop")) + kNoiseLeadIn;
  if (kind == "voice")
    return static_cast<uint32_t>(r.Int("chunk")) * static_cast<uint32_t>(r.Words("vowels").size());
  if (r.Text("length") == "rest") return 0;
  int length = r.Int("length");
  if (length <= 0) r.Fail("length must be positive");
  return static_cast<uint32_t>(length);
}

SynthSample Synthesise(const Recipe& r, uint32_t length) {
  const std::string kind = r.Text("kind");
  if (kind == "thump") return Thump(r, length);
  if (kind == "snare") return Snare(r, length);
  if (kind == "metal") return Metal(r, length);
  if (kind == "tone") return Tone(r);
  if (kind == "bell") return Bell(r);
  if (kind == "noise") return NoiseLoop(r);
  if (kind == "voice") return Voice(r);
  if (kind == "layers") return Layers(r, length);
  r.Fail("unknown kind \"" + kind + "\"");
}

}  // namespace modulegen
