#include "music/XmLoader.h"

#include <algorithm>
#include <cstring>

#include "music/XmLayout.h"

namespace engine {
namespace {

namespace layout = xm_layout;

constexpr char kSignature[] = "Extended Module: ";
constexpr std::uint32_t kMaxPatternRows = 256;
// A sane ceiling for decoded sample data; keeps a hostile header from asking
// for gigabytes before the data is even checked.
constexpr std::uint64_t kMaxSampleBytes = 256u * 1024u * 1024u;

// A bounded view over the source bytes. Reads past `size` fail rather than
// touch memory; fields past a header's declared size read as zero.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t size() const { return size_; }
  bool Has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
  std::uint8_t U8(std::size_t at) const { return data_[at]; }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(data_[at] | (data_[at + 1] << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(data_[at]) | (static_cast<std::uint32_t>(data_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[at + 2]) << 16) | (static_cast<std::uint32_t>(data_[at + 3]) << 24);
  }
  const std::uint8_t* At(std::size_t at) const { return data_ + at; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A header copied into a zero-filled buffer of the size we know, so short
// headers read as zeros and long ones are simply skipped.
template <std::size_t N>
struct HeaderCopy {
  std::array<std::uint8_t, N> bytes{};
  std::uint8_t U8(std::size_t at) const { return bytes[at]; }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  }
  void Fill(const Reader& r, std::size_t at, std::size_t declared) {
    std::memcpy(bytes.data(), r.At(at), std::min(declared, N));
  }
};

LoadResult Fail(std::string reason) { return LoadResult{false, std::move(reason), {}}; }

LoadResult ReadPattern(const Reader& r, std::size_t& at, int channels, Pattern& out, int index) {
  const std::string which = "pattern " + std::to_string(index) + ": ";
  if (!r.Has(at, layout::pattern::kKnownSize)) return Fail(which + "header truncated");
  const std::uint32_t headerLength = r.U32(at + layout::pattern::kSize);
  if (headerLength < layout::pattern::kKnownSize) return Fail(which + "header length below 9");
  if (r.U8(at + layout::pattern::kPacking) != 0) return Fail(which + "unknown packing type");
  const std::uint32_t rows = r.U16(at + layout::pattern::kRows);
  const std::uint32_t packedSize = r.U16(at + layout::pattern::kPackedSize);
  if (rows == 0 || rows > kMaxPatternRows) return Fail(which + "row count out of range");
  if (!r.Has(at, headerLength)) return Fail(which + "header truncated");
  at += headerLength;
  if (!r.Has(at, packedSize)) return Fail(which + "data truncated");
  out.rows = static_cast<int>(rows);
  if (packedSize == 0) {
    at += packedSize;
    return LoadResult{true, {}, {}};
  }
  out.cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(channels), Cell{});
  std::size_t p = at;
  const std::size_t end = at + packedSize;
  for (Cell& cell : out.cells) {
    if (p >= end) return Fail(which + "packed data ends before the last row");
    unsigned mask = layout::pattern::kAllFields;
    const std::uint8_t first = r.U8(p);
    if (first & layout::pattern::kPackedCell) {
      mask = first & layout::pattern::kAllFields;
      ++p;
    }
    std::uint8_t* fields[5] = {&cell.note, &cell.instrument, &cell.volume, &cell.effect, &cell.param};
    for (int f = 0; f < 5; ++f) {
      if (!(mask & (1 << f))) continue;
      if (p >= end) return Fail(which + "packed data ends inside a cell");
      *fields[f] = r.U8(p++);
    }
    if (cell.note > kNoteKeyOff) cell.note = 0;
  }
  at = end;
  return LoadResult{true, {}, {}};
}

using InstrumentHeader = HeaderCopy<layout::instrument::kKnownSize>;

// Where one envelope's fields lie in the instrument header.
struct EnvelopeFields {
  std::size_t points, count, sustain, type;
};
constexpr EnvelopeFields kVolumeEnvelope = {layout::instrument::kVolumePoints, layout::instrument::kVolumePointCount,
                                            layout::instrument::kVolumeSustain, layout::instrument::kVolumeType};
constexpr EnvelopeFields kPanningEnvelope = {layout::instrument::kPanningPoints, layout::instrument::kPanningPointCount,
                                             layout::instrument::kPanningSustain, layout::instrument::kPanningType};

void ReadEnvelope(const InstrumentHeader& h, const EnvelopeFields& at, Envelope& e) {
  constexpr int kPoints = static_cast<int>(layout::instrument::kEnvelopePoints);
  e.count = std::min<int>(h.U8(at.count), kPoints);
  for (std::size_t i = 0; i < layout::instrument::kEnvelopePoints; ++i) {
    const std::size_t point = at.points + i * layout::instrument::kEnvelopePointBytes;
    e.points[i].tick = h.U16(point);
    e.points[i].value = std::min<std::uint16_t>(h.U16(point + 2), 64);
  }
  // Sustain point, loop start and loop end follow one another.
  e.sustain = h.U8(at.sustain);
  e.loopStart = h.U8(at.sustain + 1);
  e.loopEnd = h.U8(at.sustain + 2);
  const std::uint8_t type = h.U8(at.type);
  e.enabled = (type & 1) && e.count > 0;
  e.sustainEnabled = (type & 2) && e.sustain < e.count;
  e.loopEnabled = (type & 4) && e.loopStart < e.count && e.loopEnd < e.count && e.loopStart <= e.loopEnd;
}

void DecodeDelta8(const std::uint8_t* src, std::uint32_t count, std::int16_t* dst) {
  std::int8_t value = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    value = static_cast<std::int8_t>(value + static_cast<std::int8_t>(src[i]));
    dst[i] = static_cast<std::int16_t>(value * 256);
  }
}

void DecodeDelta16(const std::uint8_t* src, std::uint32_t count, std::int16_t* dst) {
  std::int16_t value = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto delta = static_cast<std::int16_t>(src[2 * i] | (src[2 * i + 1] << 8));
    value = static_cast<std::int16_t>(value + delta);
    dst[i] = value;
  }
}

// A looped sample never plays past its loop end, so the frames there are
// dropped; the guard frames after the end repeat what playback reaches next,
// which lets the interpolation read its neighbours without bounds checks.
void WriteGuardFrames(Sample& smp, std::int16_t* frames) {
  if (smp.loop != LoopType::kNone) smp.length = smp.loopStart + smp.loopLength;
  for (std::uint32_t k = 0; k < kGuardFramesAfter; ++k) {
    std::int16_t v = 0;
    if (smp.loop == LoopType::kForward) {
      v = frames[smp.loopStart + k % smp.loopLength];
    } else if (smp.loop == LoopType::kPingPong) {
      v = frames[smp.loopStart + smp.loopLength - 1 - k % smp.loopLength];
    }
    frames[smp.length + k] = v;
  }
}

struct SampleHeader {
  std::uint32_t byteLength;
  bool sixteenBit;
};

// Loops that reach outside the sample are cut to fit, as the tracker does.
void FitLoop(Sample& smp) {
  if (smp.loopStart > smp.length) smp.loopStart = smp.length;
  if (smp.loopLength > smp.length - smp.loopStart) smp.loopLength = smp.length - smp.loopStart;
  if (smp.loopLength == 0) smp.loop = LoopType::kNone;
}

// Reads one sample header into `smp`; returns the size and width of its data.
SampleHeader ReadSampleHeader(const Reader& r, std::size_t at, std::size_t declaredSize, Sample& smp) {
  namespace f = layout::sample;
  HeaderCopy<f::kKnownSize> sh;
  sh.Fill(r, at, declaredSize);
  const std::uint8_t type = sh.U8(f::kType);
  const bool sixteen = type & 0x10;
  const std::uint32_t unit = sixteen ? 2 : 1;
  smp.length = sh.U32(f::kLength) / unit;
  smp.loopStart = sh.U32(f::kLoopStart) / unit;
  smp.loopLength = sh.U32(f::kLoopLength) / unit;
  smp.volume = std::min<std::uint8_t>(sh.U8(f::kVolume), 64);
  smp.finetune = static_cast<std::int8_t>(sh.U8(f::kFinetune));
  smp.panning = sh.U8(f::kPanning);
  smp.relativeNote = static_cast<std::int8_t>(sh.U8(f::kRelativeNote));
  switch (type & 3) {
    case 1: smp.loop = LoopType::kForward; break;
    case 2:
    case 3: smp.loop = LoopType::kPingPong; break;
    default: smp.loop = LoopType::kNone; break;
  }
  FitLoop(smp);
  return SampleHeader{sh.U32(f::kLength), sixteen};
}

void ReadInstrumentHeader(const InstrumentHeader& h, Instrument& ins) {
  namespace f = layout::instrument;
  for (std::size_t n = 0; n < ins.sampleForNote.size(); ++n) ins.sampleForNote[n] = h.U8(f::kSampleForNote + n);
  ReadEnvelope(h, kVolumeEnvelope, ins.volumeEnvelope);
  ReadEnvelope(h, kPanningEnvelope, ins.panningEnvelope);
  ins.vibratoType = h.U8(f::kVibratoType);
  ins.vibratoSweep = h.U8(f::kVibratoSweep);
  ins.vibratoDepth = h.U8(f::kVibratoDepth);
  ins.vibratoRate = h.U8(f::kVibratoRate);
  ins.fadeout = h.U16(f::kFadeout);
}

// Decodes one sample's data into `pcm`. When the file ends inside it, the
// sample ends there too: what follows plays as silence, as it would if it
// were padded, without letting a short file claim memory for data it does not
// hold. `missing` tells how many bytes were cut off.
LoadResult ReadSampleData(const Reader& r, std::size_t& at, const SampleHeader& raw, Sample& smp,
                          std::vector<std::int16_t>& pcm, std::uint32_t& missing, const std::string& which) {
  if (pcm.size() + raw.byteLength > kMaxSampleBytes) return Fail(which + "sample data too large");
  const std::size_t present = std::min<std::size_t>(raw.byteLength, r.size() - at);
  missing = raw.byteLength - static_cast<std::uint32_t>(present);
  if (missing > 0) {
    smp.length = std::min<std::uint32_t>(smp.length, static_cast<std::uint32_t>(present / (raw.sixteenBit ? 2 : 1)));
    FitLoop(smp);
  }
  pcm.resize(pcm.size() + kGuardFramesBefore);
  smp.dataOffset = static_cast<std::uint32_t>(pcm.size());
  pcm.resize(pcm.size() + smp.length + kGuardFramesAfter);
  std::int16_t* frames = pcm.data() + smp.dataOffset;
  if (raw.sixteenBit) {
    DecodeDelta16(r.At(at), smp.length, frames);
  } else {
    DecodeDelta8(r.At(at), smp.length, frames);
  }
  at += present;
  WriteGuardFrames(smp, frames);
  return LoadResult{true, {}, {}};
}

LoadResult ReadInstrument(const Reader& r, std::size_t& at, Instrument& ins, std::vector<std::int16_t>& pcm,
                          int index) {
  namespace f = layout::instrument;
  const std::string which = "instrument " + std::to_string(index + 1) + ": ";
  if (!r.Has(at, f::kSize + 4)) return Fail(which + "header truncated");
  const std::uint32_t headerSize = r.U32(at + f::kSize);
  if (headerSize < f::kMinimumSize) return Fail(which + "header size below 4");
  if (!r.Has(at, headerSize)) return Fail(which + "header truncated");
  InstrumentHeader h;
  h.Fill(r, at, headerSize);
  const std::uint32_t sampleCount = h.U16(f::kSampleCount);
  at += headerSize;
  if (sampleCount == 0) return LoadResult{true, {}, {}};
  if (sampleCount > kMaxSamplesPerInstrument) return Fail(which + "more than 16 samples");
  std::uint32_t sampleHeaderSize = h.U32(f::kSampleHeaderSize);
  if (sampleHeaderSize == 0) sampleHeaderSize = layout::sample::kKnownSize;
  ReadInstrumentHeader(h, ins);

  ins.samples.resize(sampleCount);
  std::array<SampleHeader, kMaxSamplesPerInstrument> raw{};
  for (std::uint32_t s = 0; s < sampleCount; ++s) {
    if (!r.Has(at, sampleHeaderSize)) return Fail(which + "sample header truncated");
    raw[s] = ReadSampleHeader(r, at, sampleHeaderSize, ins.samples[s]);
    at += sampleHeaderSize;
  }
  std::string warning;
  for (std::uint32_t s = 0; s < sampleCount; ++s) {
    std::uint32_t missing = 0;
    LoadResult res = ReadSampleData(r, at, raw[s], ins.samples[s], pcm, missing, which);
    if (!res.ok) return res;
    if (missing > 0 && warning.empty()) {
      warning = which + "sample " + std::to_string(s + 1) + " data cut short by " + std::to_string(missing) +
                " bytes (the file ends there); it ends early, in silence";
    }
  }
  return LoadResult{true, {}, warning};
}

}  // namespace

LoadResult LoadModule(const std::uint8_t* data, std::size_t size, Module& out) {
  namespace f = layout::song;
  out = Module{};
  if (data == nullptr) return Fail("no data");
  const Reader r(data, size);
  if (!r.Has(0, layout::file::kMinimumLength)) return Fail("file shorter than the XM header");
  if (std::memcmp(data + layout::file::kSignature, kSignature, layout::file::kSignatureLength) != 0) {
    return Fail("not an XM module (signature)");
  }
  const std::uint16_t version = r.U16(layout::file::kVersion);
  if (version < 0x0104) return Fail("XM version older than 1.04 is not supported");
  const std::size_t songHeader = layout::file::kSongHeader;
  const std::uint32_t headerSize = r.U32(songHeader + f::kSize);
  if (headerSize < f::kMinimumSize) return Fail("module header size below 20");
  if (!r.Has(songHeader, headerSize)) return Fail("module header truncated");
  HeaderCopy<f::kKnownSize> h;
  h.Fill(r, songHeader, headerSize);
  const int songLength = h.U16(f::kLength);
  const int restart = h.U16(f::kRestart);
  const int channels = h.U16(f::kChannels);
  const int patternCount = h.U16(f::kPatterns);
  const int instrumentCount = h.U16(f::kInstruments);
  if (songLength == 0 || songLength > kMaxOrders) return Fail("song length out of range");
  if (channels == 0 || channels > kMaxChannels) return Fail("channel count out of range");
  if (patternCount > 256) return Fail("more than 256 patterns");
  if (instrumentCount > kMaxInstruments) return Fail("more than 128 instruments");

  out.name.assign(reinterpret_cast<const char*>(data + layout::file::kName), layout::file::kNameLength);
  out.name.erase(out.name.find_last_not_of(std::string(" \0", 2)) + 1);
  out.songLength = songLength;
  out.restartPosition = restart < songLength ? restart : 0;
  out.channels = channels;
  out.linearFrequencies = h.U16(f::kFlags) & 1;
  out.initialSpeed = h.U16(f::kSpeed) ? std::min<int>(h.U16(f::kSpeed), 31) : 6;
  out.initialTempo = h.U16(f::kTempo) >= 32 ? std::min<int>(h.U16(f::kTempo), 255) : 125;
  for (int i = 0; i < songLength; ++i) {
    out.orders[static_cast<std::size_t>(i)] = h.U8(f::kOrders + static_cast<std::size_t>(i));
  }

  std::size_t at = songHeader + headerSize;
  out.patterns.resize(static_cast<std::size_t>(patternCount));
  for (int p = 0; p < patternCount; ++p) {
    LoadResult res = ReadPattern(r, at, channels, out.patterns[static_cast<std::size_t>(p)], p);
    if (!res.ok) return res;
  }
  std::string warning;
  out.instruments.resize(static_cast<std::size_t>(instrumentCount));
  for (int i = 0; i < instrumentCount; ++i) {
    if (at == size) {
      // The file ends between two instruments: the rest have no samples.
      const std::string missing = "instruments " + std::to_string(i + 1) + " to " + std::to_string(instrumentCount) +
                                  " are missing (the file ends before them); they play as silence";
      warning = warning.empty() ? missing : warning + "; " + missing;
      break;
    }
    LoadResult res = ReadInstrument(r, at, out.instruments[static_cast<std::size_t>(i)], out.sampleData, i);
    if (!res.ok) return res;
    if (!res.warning.empty()) warning = res.warning;
  }
  out.byteLength = static_cast<std::uint32_t>(at);
  return LoadResult{true, {}, warning};
}

}  // namespace engine
