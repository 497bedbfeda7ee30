/*
 * Turns each parsed recipe into an XM instrument holding one sample. BuildInstruments first totals
 * the fixed lengths to find what the single "rest" recipe gets. BuildOne then synthesises the
 * wave, scales it to the recipe's peak, and reads the envelope, fadeout and vibrato. Last, it
 * checks that every key was read, so a misspelt key fails instead of being ignored. Every problem
 * surfaces as a SourceError through Recipe::Fail or a direct throw.
 */
#include "tools/modulegen/Instruments.h"

#include <sstream>

#include "tools/modulegen/ExactMath.h"
#include "tools/modulegen/Synth.h"

namespace modulegen {
namespace {

xm::Envelope ParseEnvelope(const Recipe& r) {
  xm::Envelope e;
  if (!r.Has("envelope")) return e;
  for (const std::string& point : r.Words("envelope")) {
    size_t colon = point.find(':');
    double tick = 0, value = 0;
    if (colon == std::string::npos || !ParseNumber(point.substr(0, colon), tick) ||
        !ParseNumber(point.substr(colon + 1), value) || value < 0 || value > 64)
      r.Fail("envelope point \"" + point + "\" is not tick:value (value 0..64)");
    // Each tick must be strictly greater than the one before it.
    if (!e.points.empty() && tick <= e.points.back().tick)
      r.Fail("envelope ticks must rise");
    e.points.push_back({static_cast<uint16_t>(tick), static_cast<uint16_t>(value)});
  }
  // Checked only after all points are parsed, so the message reports the count as a whole.
  if (e.points.size() > 12) r.Fail("more than 12 envelope points");
  e.enabled = true;
  if (r.Has("sustain")) {
    e.sustain = true;
    e.sustainPoint = static_cast<uint8_t>(r.Int("sustain"));
    // sustain is an index into the points; three points allow 0 to 2.
    if (e.sustainPoint >= e.points.size()) r.Fail("sustain point beyond the envelope");
  }
  return e;
}

xm::Sample ToEightBit(const Recipe& r, const SynthSample& synth) {
  double peak = 0;
  // peak is the largest absolute sample value.
  for (double v : synth.wave) peak = v > peak ? v : (-v > peak ? -v : peak);
  if (peak == 0) r.Fail("the sample is silent");
  // For example, peak = 0.9 and a wave peaking at 0.5 give a scale of 228.6, so the loudest frame
  // rounds to 114.
  const double scale = 127.0 * r.Num("peak") / peak;
  xm::Sample s;
  s.frames.reserve(synth.wave.size());
  for (double v : synth.wave) s.frames.push_back(static_cast<int16_t>(RoundToInt(v * scale)));
  s.loop = synth.loop;
  s.loopStart = synth.loopStart;
  s.loopLength = synth.loopLength;
  s.volume = static_cast<uint8_t>(r.Int("volume"));
  s.finetune = static_cast<int8_t>(r.Int("finetune"));
  s.panning = static_cast<uint8_t>(r.Int("panning"));
  s.relativeNote = static_cast<int8_t>(r.Int("relnote"));
  s.name = r.Name();
  return s;
}

xm::Instrument BuildOne(const Recipe& r, uint32_t length) {
  xm::Instrument in;
  in.name = r.Name();
  // Synthesise and ToEightBit run before the envelope and vibrato are parsed, so their keys are
  // read first. CheckAllUsed then sees the keys of every step.
  in.samples.push_back(ToEightBit(r, Synthesise(r, length)));
  in.volumeEnvelope = ParseEnvelope(r);
  in.fadeout = static_cast<uint16_t>(r.Int("fadeout", 0));
  if (r.Has("vibrato")) {
    std::vector<double> v = r.Nums("vibrato");
    if (v.size() != 4) r.Fail("vibrato is: type sweep depth rate");
    in.vibratoType = static_cast<uint8_t>(v[0]);
    in.vibratoSweep = static_cast<uint8_t>(v[1]);
    in.vibratoDepth = static_cast<uint8_t>(v[2]);
    in.vibratoRate = static_cast<uint8_t>(v[3]);
  }
  r.CheckAllUsed();
  return in;
}

}  // namespace

std::vector<xm::Instrument> BuildInstruments(const std::vector<Recipe>& recipes,
                                             uint32_t sampleFrames) {
  // Kept in 64 bits so the sum of many 32-bit lengths cannot wrap before the comparison.
  uint64_t fixed = 0;
  int restCount = 0;
  for (const Recipe& r : recipes) {
    uint32_t n = RecipeLength(r);
    fixed += n;
    restCount += n == 0;
  }
  if (restCount > 1) throw SourceError("only one instrument may have length = rest");
  // For example, with room for 1000 frames, lengths 300, rest and 200 give fixed = 500, so the
  // rest recipe gets 500. Without a rest recipe the lengths must total exactly 1000.
  if (fixed > sampleFrames || (restCount == 0 && fixed != sampleFrames)) {
    std::ostringstream what;
    what << "the samples take " << fixed << " frames, the module has room for " << sampleFrames;
    throw SourceError(what.str());
  }
  std::vector<xm::Instrument> instruments;
  for (const Recipe& r : recipes) {
    uint32_t n = RecipeLength(r);
    instruments.push_back(BuildOne(r, n ? n : static_cast<uint32_t>(sampleFrames - fixed)));
  }
  return instruments;
}

}  // namespace modulegen
