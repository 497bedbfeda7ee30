#include "music/XmLoader.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr char kSignature[] = "Extended Module: ";
constexpr std::size_t kSignatureLength = 17;
constexpr std::uint32_t kMaxPatternRows = 256;
constexpr std::uint32_t kStandardSampleHeaderSize = 40;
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

LoadResult Fail(std::string reason) { return LoadResult{false, std::move(reason)}; }

LoadResult ReadPattern(const Reader& r, std::size_t& at, int channels, Pattern& out, int index) {
  const std::string which = "pattern " + std::to_string(index) + ": ";
  if (!r.Has(at, 9)) return Fail(which + "header truncated");
  const std::uint32_t headerLength = r.U32(at);
  if (headerLength < 9) return Fail(which + "header length below 9");
  if (r.U8(at + 4) != 0) return Fail(which + "unknown packing type");
  const std::uint32_t rows = r.U16(at + 5);
  const std::uint32_t packedSize = r.U16(at + 7);
  if (rows == 0 || rows > kMaxPatternRows) return Fail(which + "row count out of range");
  if (!r.Has(at, headerLength)) return Fail(which + "header truncated");
  at += headerLength;
  if (!r.Has(at, packedSize)) return Fail(which + "data truncated");
  out.rows = static_cast<int>(rows);
  if (packedSize == 0) {
    at += packedSize;
    return LoadResult{true, {}};
  }
  out.cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(channels), Cell{});
  std::size_t p = at;
  const std::size_t end = at + packedSize;
  for (Cell& cell : out.cells) {
    if (p >= end) return Fail(which + "packed data ends before the last row");
    std::uint8_t mask = 0x1F;
    const std::uint8_t first = r.U8(p);
    if (first & 0x80) {
      mask = first & 0x1F;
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
  return LoadResult{true, {}};
}

void ReadEnvelope(const HeaderCopy<263>& h, std::size_t pointsAt, std::size_t countAt, std::size_t indexAt,
                  std::size_t typeAt, Envelope& e) {
  e.count = std::min<int>(h.U8(countAt), 12);
  for (int i = 0; i < 12; ++i) {
    e.points[static_cast<std::size_t>(i)].tick = h.U16(pointsAt + static_cast<std::size_t>(i) * 4);
    e.points[static_cast<std::size_t>(i)].value = std::min<std::uint16_t>(h.U16(pointsAt + static_cast<std::size_t>(i) * 4 + 2), 64);
  }
  e.sustain = h.U8(indexAt);
  e.loopStart = h.U8(indexAt + 1);
  e.loopEnd = h.U8(indexAt + 2);
  const std::uint8_t type = h.U8(typeAt);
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

LoadResult ReadInstrument(const Reader& r, std::size_t& at, Instrument& ins, std::vector<std::int16_t>& pcm,
                          int index) {
  const std::string which = "instrument " + std::to_string(index + 1) + ": ";
  if (!r.Has(at, 4)) return Fail(which + "header truncated");
  const std::uint32_t headerSize = r.U32(at);
  if (headerSize < 4) return Fail(which + "header size below 4");
  if (!r.Has(at, headerSize)) return Fail(which + "header truncated");
  HeaderCopy<263> h;
  h.Fill(r, at, headerSize);
  const std::uint32_t sampleCount = h.U16(27);
  at += headerSize;
  if (sampleCount == 0) return LoadResult{true, {}};
  if (sampleCount > kMaxSamplesPerInstrument) return Fail(which + "more than 16 samples");
  std::uint32_t sampleHeaderSize = h.U32(29);
  if (sampleHeaderSize == 0) sampleHeaderSize = kStandardSampleHeaderSize;

  for (std::size_t n = 0; n < 96; ++n) ins.sampleForNote[n] = h.U8(33 + n);
  ReadEnvelope(h, 129, 225, 227, 233, ins.volumeEnvelope);
  ReadEnvelope(h, 177, 226, 230, 234, ins.panningEnvelope);
  ins.vibratoType = h.U8(235);
  ins.vibratoSweep = h.U8(236);
  ins.vibratoDepth = h.U8(237);
  ins.vibratoRate = h.U8(238);
  ins.fadeout = h.U16(239);

  ins.samples.resize(sampleCount);
  std::array<SampleHeader, kMaxSamplesPerInstrument> raw{};
  for (std::uint32_t s = 0; s < sampleCount; ++s) {
    if (!r.Has(at, sampleHeaderSize)) return Fail(which + "sample header truncated");
    HeaderCopy<40> sh;
    sh.Fill(r, at, sampleHeaderSize);
    at += sampleHeaderSize;
    Sample& smp = ins.samples[s];
    const std::uint8_t type = sh.U8(14);
    const bool sixteen = type & 0x10;
    const std::uint32_t unit = sixteen ? 2 : 1;
    raw[s] = SampleHeader{sh.U32(0), sixteen};
    smp.length = sh.U32(0) / unit;
    smp.loopStart = sh.U32(4) / unit;
    smp.loopLength = sh.U32(8) / unit;
    smp.volume = std::min<std::uint8_t>(sh.U8(12), 64);
    smp.finetune = static_cast<std::int8_t>(sh.U8(13));
    smp.panning = sh.U8(15);
    smp.relativeNote = static_cast<std::int8_t>(sh.U8(16));
    switch (type & 3) {
      case 1: smp.loop = LoopType::kForward; break;
      case 2:
      case 3: smp.loop = LoopType::kPingPong; break;
      default: smp.loop = LoopType::kNone; break;
    }
    // Loops that reach outside the sample are cut to fit, as the tracker does.
    if (smp.loopStart > smp.length) smp.loopStart = smp.length;
    if (smp.loopLength > smp.length - smp.loopStart) smp.loopLength = smp.length - smp.loopStart;
    if (smp.loopLength == 0) smp.loop = LoopType::kNone;
  }
  for (std::uint32_t s = 0; s < sampleCount; ++s) {
    const std::uint32_t bytes = raw[s].byteLength;
    if (!r.Has(at, bytes)) return Fail(which + "sample " + std::to_string(s + 1) + " data truncated");
    if (pcm.size() + bytes > kMaxSampleBytes) return Fail(which + "sample data too large");
    Sample& smp = ins.samples[s];
    pcm.resize(pcm.size() + kGuardFramesBefore);
    smp.dataOffset = static_cast<std::uint32_t>(pcm.size());
    pcm.resize(pcm.size() + smp.length + kGuardFramesAfter);
    std::int16_t* frames = pcm.data() + smp.dataOffset;
    if (raw[s].sixteenBit) {
      DecodeDelta16(r.At(at), smp.length, frames);
    } else {
      DecodeDelta8(r.At(at), smp.length, frames);
    }
    at += bytes;
    WriteGuardFrames(smp, frames);
  }
  return LoadResult{true, {}};
}

}  // namespace

LoadResult LoadModule(const std::uint8_t* data, std::size_t size, Module& out) {
  out = Module{};
  if (data == nullptr) return Fail("no data");
  const Reader r(data, size);
  if (!r.Has(0, 80)) return Fail("file shorter than the XM header");
  if (std::memcmp(data, kSignature, kSignatureLength) != 0) return Fail("not an XM module (signature)");
  const std::uint16_t version = r.U16(58);
  if (version < 0x0104) return Fail("XM version older than 1.04 is not supported");
  const std::uint32_t headerSize = r.U32(60);
  if (headerSize < 20) return Fail("module header size below 20");
  if (!r.Has(60, headerSize)) return Fail("module header truncated");
  HeaderCopy<276> h;
  h.Fill(r, 60, headerSize);
  const int songLength = h.U16(4);
  const int restart = h.U16(6);
  const int channels = h.U16(8);
  const int patternCount = h.U16(10);
  const int instrumentCount = h.U16(12);
  if (songLength == 0 || songLength > kMaxOrders) return Fail("song length out of range");
  if (channels == 0 || channels > kMaxChannels) return Fail("channel count out of range");
  if (patternCount > 256) return Fail("more than 256 patterns");
  if (instrumentCount > kMaxInstruments) return Fail("more than 128 instruments");

  out.name.assign(reinterpret_cast<const char*>(data + 17), 20);
  out.name.erase(out.name.find_last_not_of(std::string(" \0", 2)) + 1);
  out.songLength = songLength;
  out.restartPosition = restart < songLength ? restart : 0;
  out.channels = channels;
  out.linearFrequencies = h.U16(14) & 1;
  out.initialSpeed = h.U16(16) ? std::min<int>(h.U16(16), 31) : 6;
  out.initialTempo = h.U16(18) >= 32 ? std::min<int>(h.U16(18), 255) : 125;
  for (int i = 0; i < songLength; ++i) out.orders[static_cast<std::size_t>(i)] = h.U8(20 + static_cast<std::size_t>(i));

  std::size_t at = 60 + headerSize;
  out.patterns.resize(static_cast<std::size_t>(patternCount));
  for (int p = 0; p < patternCount; ++p) {
    LoadResult res = ReadPattern(r, at, channels, out.patterns[static_cast<std::size_t>(p)], p);
    if (!res.ok) return res;
  }
  out.instruments.resize(static_cast<std::size_t>(instrumentCount));
  for (int i = 0; i < instrumentCount; ++i) {
    LoadResult res = ReadInstrument(r, at, out.instruments[static_cast<std::size_t>(i)], out.sampleData, i);
    if (!res.ok) return res;
  }
  out.byteLength = static_cast<std::uint32_t>(at);
  return LoadResult{true, {}};
}

}  // namespace engine
