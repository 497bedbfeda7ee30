#include "tools/xm/XmWriter.h"

#include <algorithm>
#include <bit>

namespace xm {
namespace {

constexpr size_t kModuleHeaderFixed = 60;    // up to and including the version
constexpr size_t kHeaderFieldsBeforeOrders = 20;  // header size .. tempo
constexpr size_t kInstrumentFixed = 29;      // size, name, type, sample count
constexpr size_t kInstrumentWithSampleHeaderSize = 33;
constexpr size_t kInstrumentFullFields = 243;
constexpr uint32_t kUsualInstrumentHeader = 263;
constexpr size_t kSampleHeaderFields = 40;
constexpr size_t kMaxSamples = 16;
constexpr size_t kMaxInstruments = 128;
constexpr size_t kMaxEnvelopePoints = 12;

class ByteSink {
 public:
  explicit ByteSink(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Text(std::string_view text, size_t field, char padding) {
    for (size_t i = 0; i < field; ++i)
      U8(static_cast<uint8_t>(i < text.size() ? text[i] : padding));
  }
  void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }
  size_t Size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

[[noreturn]] void Fail(const std::string& what) { throw XmWriteError(what); }

void CheckText(std::string_view text, size_t field, const std::string& what) {
  if (text.size() > field)
    Fail(what + " \"" + std::string(text) + "\" is longer than " + std::to_string(field) +
         " characters");
}

uint8_t MaskOf(const Cell& c) {
  return static_cast<uint8_t>((c.note ? 0x01 : 0) | (c.instrument ? 0x02 : 0) |
                              (c.volume ? 0x04 : 0) | (c.effect ? 0x08 : 0) |
                              (c.param ? 0x10 : 0));
}

bool AllCellsEmpty(const Pattern& p) {
  return std::all_of(p.cells.begin(), p.cells.end(), [](const Cell& c) { return c.IsEmpty(); });
}

void PackCell(const Cell& c, ByteSink& out) {
  uint8_t mask = MaskOf(c);
  CellPacking packing = c.packing;
  if (packing == CellPacking::Auto && mask == 0x1F) packing = CellPacking::Raw;
  if (packing == CellPacking::Raw) {
    out.U8(c.note);
    out.U8(c.instrument);
    out.U8(c.volume);
    out.U8(c.effect);
    out.U8(c.param);
    return;
  }
  if (packing == CellPacking::AllFields) mask = 0x1F;
  out.U8(static_cast<uint8_t>(0x80 | mask));
  if (mask & 0x01) out.U8(c.note);
  if (mask & 0x02) out.U8(c.instrument);
  if (mask & 0x04) out.U8(c.volume);
  if (mask & 0x08) out.U8(c.effect);
  if (mask & 0x10) out.U8(c.param);
}

void CheckPattern(const Pattern& p, size_t index, uint16_t channels) {
  const std::string where = "pattern " + std::to_string(index);
  if (p.rows < 1 || p.rows > 256) Fail(where + ": rows must be 1..256");
  if (p.channels != channels)
    Fail(where + ": has " + std::to_string(p.channels) + " channels, the module " +
         std::to_string(channels));
  if (p.cells.size() != static_cast<size_t>(p.rows) * channels)
    Fail(where + ": " + std::to_string(p.cells.size()) + " cells for " + std::to_string(p.rows) +
         " rows x " + std::to_string(channels) + " channels");
  if (p.headerSize < 9) Fail(where + ": header size below 9");
  for (const Cell& c : p.cells) {
    if (c.note > kKeyOff) Fail(where + ": note value above 97");
    if (c.packing == CellPacking::Raw && c.note >= 0x80) Fail(where + ": raw cell note >= 0x80");
  }
  if (PackedDataBytes(p) > 0xFFFF) Fail(where + ": packed data above 65535 bytes");
}

void CheckEnvelope(const Envelope& e, const std::string& where) {
  if (e.points.size() > kMaxEnvelopePoints) Fail(where + ": more than 12 envelope points");
}

void CheckSample(const Sample& s, const std::string& where) {
  CheckText(s.name, 22, where + " name");
  if (s.volume > 64) Fail(where + ": volume above 64");
  if (!s.sixteenBit) {
    for (int16_t v : s.frames)
      if (v < -128 || v > 127) Fail(where + ": 8-bit value " + std::to_string(v) + " out of range");
  }
  if (s.loop != LoopType::None) {
    if (s.loopLength == 0) Fail(where + ": loop of length 0");
    if (static_cast<uint64_t>(s.loopStart) + s.loopLength > s.frames.size())
      Fail(where + ": loop ends beyond the sample");
  }
  size_t bytes = s.frames.size() * (s.sixteenBit ? 2 : 1);
  if (bytes > 0xFFFFFFFFu) Fail(where + ": sample too long");
}

uint32_t InstrumentHeaderSize(const Instrument& in) {
  if (in.headerSize != 0) return in.headerSize;
  return in.samples.empty() ? static_cast<uint32_t>(kInstrumentWithSampleHeaderSize)
                            : kUsualInstrumentHeader;
}

void CheckInstrument(const Instrument& in, size_t index) {
  const std::string where = "instrument " + std::to_string(index + 1);
  CheckText(in.name, 22, where + " name");
  if (in.samples.size() > kMaxSamples) Fail(where + ": more than 16 samples");
  uint32_t size = InstrumentHeaderSize(in);
  if (size < kInstrumentFixed) Fail(where + ": header size below 29");
  if (!in.samples.empty() && size < kInstrumentWithSampleHeaderSize)
    Fail(where + ": header size below 33 with samples");
  if (in.sampleHeaderSize < kSampleHeaderFields) Fail(where + ": sample header size below 40");
  CheckEnvelope(in.volumeEnvelope, where + " volume");
  CheckEnvelope(in.panningEnvelope, where + " panning");
  for (size_t i = 0; i < in.samples.size(); ++i)
    CheckSample(in.samples[i], where + " sample " + std::to_string(i));
}

void CheckModule(const Module& m) {
  CheckText(m.name, 20, "module name");
  CheckText(m.trackerName, 20, "tracker name");
  if (m.channels < 1 || m.channels > 32) Fail("channels must be 1..32");
  if (m.orders.empty() || m.orders.size() > 256) Fail("order table must have 1..256 entries");
  if (m.headerSize < kHeaderFieldsBeforeOrders + m.orders.size())
    Fail("header size too small for the order table");
  if (m.patterns.size() > 256) Fail("more than 256 patterns");
  if (m.instruments.size() > kMaxInstruments) Fail("more than 128 instruments");
  for (size_t i = 0; i < m.patterns.size(); ++i) CheckPattern(m.patterns[i], i, m.channels);
  for (size_t i = 0; i < m.instruments.size(); ++i) CheckInstrument(m.instruments[i], i);
}

uint8_t EnvelopeFlags(const Envelope& e) {
  return static_cast<uint8_t>((e.enabled ? 1 : 0) | (e.sustain ? 2 : 0) | (e.loop ? 4 : 0));
}

void WriteEnvelopePoints(const Envelope& e, ByteSink& out) {
  for (size_t i = 0; i < kMaxEnvelopePoints; ++i) {
    if (i < e.points.size()) {
      out.U16(e.points[i].tick);
      out.U16(e.points[i].value);
    } else {
      out.U32(0);
    }
  }
}

void WriteModuleHeader(const Module& m, ByteSink& out) {
  out.Text("Extended Module: ", 17, ' ');
  out.Text(m.name, 20, ' ');
  out.U8(0x1A);
  out.Text(m.trackerName, 20, ' ');
  out.U16(m.version);
  out.U32(m.headerSize);
  out.U16(static_cast<uint16_t>(m.orders.size()));
  out.U16(m.restart);
  out.U16(m.channels);
  out.U16(static_cast<uint16_t>(m.patterns.size()));
  out.U16(static_cast<uint16_t>(m.instruments.size()));
  out.U16(m.linearFrequencies ? 1 : 0);
  out.U16(m.speed);
  out.U16(m.tempo);
  size_t tableBytes = m.headerSize - kHeaderFieldsBeforeOrders;
  for (size_t i = 0; i < tableBytes; ++i) out.U8(i < m.orders.size() ? m.orders[i] : 0);
}

void WritePattern(const Pattern& p, ByteSink& out) {
  out.U32(p.headerSize);
  out.U8(0);  // packing type
  out.U16(p.rows);
  out.U16(static_cast<uint16_t>(PackedDataBytes(p)));
  out.Zeros(p.headerSize - 9);
  if (p.emptyAsNoData && AllCellsEmpty(p)) return;
  for (const Cell& c : p.cells) PackCell(c, out);
}

// The instrument header is built whole, then cut or zero-extended to the
// stored size, so a short header keeps exactly its leading fields.
void WriteInstrumentHeader(const Instrument& in, ByteSink& out) {
  std::vector<uint8_t> header;
  ByteSink h(header);
  uint32_t size = InstrumentHeaderSize(in);
  h.U32(size);
  h.Text(in.name, 22, '\0');
  h.U8(in.type);
  h.U16(static_cast<uint16_t>(in.samples.size()));
  h.U32(in.sampleHeaderSize);
  for (uint8_t k : in.keymap) h.U8(k);
  WriteEnvelopePoints(in.volumeEnvelope, h);
  WriteEnvelopePoints(in.panningEnvelope, h);
  h.U8(static_cast<uint8_t>(in.volumeEnvelope.points.size()));
  h.U8(static_cast<uint8_t>(in.panningEnvelope.points.size()));
  h.U8(in.volumeEnvelope.sustainPoint);
  h.U8(in.volumeEnvelope.loopStart);
  h.U8(in.volumeEnvelope.loopEnd);
  h.U8(in.panningEnvelope.sustainPoint);
  h.U8(in.panningEnvelope.loopStart);
  h.U8(in.panningEnvelope.loopEnd);
  h.U8(EnvelopeFlags(in.volumeEnvelope));
  h.U8(EnvelopeFlags(in.panningEnvelope));
  h.U8(in.vibratoType);
  h.U8(in.vibratoSweep);
  h.U8(in.vibratoDepth);
  h.U8(in.vibratoRate);
  h.U16(in.fadeout);
  h.U16(0);  // reserved
  header.resize(size, 0);
  for (uint8_t b : header) out.U8(b);
}

void WriteSampleHeader(const Sample& s, uint32_t headerSize, ByteSink& out) {
  const uint32_t unit = s.sixteenBit ? 2 : 1;
  out.U32(static_cast<uint32_t>(s.frames.size()) * unit);
  out.U32(s.loopStart * unit);
  out.U32(s.loopLength * unit);
  out.U8(s.volume);
  out.U8(static_cast<uint8_t>(s.finetune));
  out.U8(static_cast<uint8_t>(static_cast<uint8_t>(s.loop) | (s.sixteenBit ? 0x10 : 0)));
  out.U8(s.panning);
  out.U8(static_cast<uint8_t>(s.relativeNote));
  out.U8(s.reserved.value_or(static_cast<uint8_t>(s.name.size())));
  out.Text(s.name, 22, ' ');
  out.Zeros(headerSize - kSampleHeaderFields);
}

void WriteSampleData(const Sample& s, ByteSink& out) {
  int32_t previous = 0;
  for (int16_t v : s.frames) {
    int32_t delta = v - previous;
    previous = v;
    if (s.sixteenBit)
      out.U16(static_cast<uint16_t>(delta));
    else
      out.U8(static_cast<uint8_t>(delta));
  }
}

void WriteInstrument(const Instrument& in, ByteSink& out) {
  WriteInstrumentHeader(in, out);
  for (const Sample& s : in.samples) WriteSampleHeader(s, in.sampleHeaderSize, out);
  for (const Sample& s : in.samples) WriteSampleData(s, out);
}

constexpr const char* kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                        "F#", "G-", "G#", "A-", "A#", "B-"};
constexpr const char* kFlatNames[12] = {"", "Db", "", "Eb", "", "", "Gb", "", "Ab", "", "Bb", ""};

}  // namespace

uint8_t Note(std::string_view text) {
  if (text == "---" || text == "...") return kNoNote;
  if (text == "===" || text == "off" || text == "OFF") return kKeyOff;
  if (text.size() == 3 && text[2] >= '0' && text[2] <= '7') {
    std::string_view name = text.substr(0, 2);
    for (int i = 0; i < 12; ++i) {
      if (name == kNoteNames[i] || name == kFlatNames[i])
        return static_cast<uint8_t>(1 + (text[2] - '0') * 12 + i);
    }
  }
  throw XmWriteError("not a note: \"" + std::string(text) + "\"");
}

Pattern Pattern::Empty(uint16_t rows, uint16_t channels) {
  Pattern p;
  p.rows = rows;
  p.channels = channels;
  p.cells.assign(static_cast<size_t>(rows) * channels, Cell{});
  return p;
}

size_t CellBytes(const Cell& c) {
  switch (c.packing) {
    case CellPacking::Raw: return 5;
    case CellPacking::AllFields: return 6;
    case CellPacking::Auto: break;
  }
  uint8_t mask = MaskOf(c);
  if (mask == 0x1F) return 5;
  return 1 + static_cast<size_t>(std::popcount(mask));
}

size_t PackedDataBytes(const Pattern& p) {
  if (p.emptyAsNoData && AllCellsEmpty(p)) return 0;
  size_t total = 0;
  for (const Cell& c : p.cells) total += CellBytes(c);
  return total;
}

size_t PatternBytes(const Pattern& p) { return p.headerSize + PackedDataBytes(p); }

size_t InstrumentBytes(const Instrument& in) {
  size_t total = InstrumentHeaderSize(in);
  for (const Sample& s : in.samples)
    total += in.sampleHeaderSize + s.frames.size() * (s.sixteenBit ? 2 : 1);
  return total;
}

size_t ModuleBytes(const Module& m) {
  size_t total = kModuleHeaderFixed + m.headerSize;
  for (const Pattern& p : m.patterns) total += PatternBytes(p);
  for (const Instrument& in : m.instruments) total += InstrumentBytes(in);
  return total;
}

std::vector<uint8_t> WriteModule(const Module& m) {
  CheckModule(m);
  std::vector<uint8_t> bytes;
  bytes.reserve(ModuleBytes(m));
  ByteSink out(bytes);
  WriteModuleHeader(m, out);
  for (const Pattern& p : m.patterns) WritePattern(p, out);
  for (const Instrument& in : m.instruments) WriteInstrument(in, out);
  return bytes;
}

}  // namespace xm
