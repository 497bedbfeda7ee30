// Where the fields of an XM module's headers lie, in bytes from the start of
// each header. Every header begins with its own size, so a reader takes the
// fields it knows and skips the rest; these are the sizes it knows.
#pragma once
#include <cstddef>

namespace engine::xm_layout {

// The file's fixed opening, before the song header.
namespace file {
inline constexpr std::size_t kSignature = 0;  // "Extended Module: "
inline constexpr std::size_t kSignatureLength = 17;
inline constexpr std::size_t kName = 17;  // 20 bytes, space or zero padded
inline constexpr std::size_t kNameLength = 20;
inline constexpr std::size_t kVersion = 58;     // u16, 0x0104
inline constexpr std::size_t kSongHeader = 60;  // where the song header starts
inline constexpr std::size_t kMinimumLength = 80;
}  // namespace file

// The song header, from its size field.
namespace song {
inline constexpr std::size_t kSize = 0;         // u32, counts itself
inline constexpr std::size_t kLength = 4;       // u16, orders in the song
inline constexpr std::size_t kRestart = 6;      // u16
inline constexpr std::size_t kChannels = 8;     // u16
inline constexpr std::size_t kPatterns = 10;    // u16
inline constexpr std::size_t kInstruments = 12; // u16
inline constexpr std::size_t kFlags = 14;       // u16, bit 0: linear frequencies
inline constexpr std::size_t kSpeed = 16;       // u16, ticks per row
inline constexpr std::size_t kTempo = 18;       // u16, BPM
inline constexpr std::size_t kOrders = 20;      // 256 bytes
inline constexpr std::size_t kKnownSize = 276;
inline constexpr std::size_t kMinimumSize = 20;
}  // namespace song

// A pattern header, from its size field; the packed rows follow it.
namespace pattern {
inline constexpr std::size_t kSize = 0;        // u32
inline constexpr std::size_t kPacking = 4;     // u8, always 0
inline constexpr std::size_t kRows = 5;        // u16
inline constexpr std::size_t kPackedSize = 7;  // u16
inline constexpr std::size_t kKnownSize = 9;
// A packed cell starts with a byte whose top bit marks it as a mask of the
// fields that follow (note, instrument, volume, effect, parameter: bits 0-4);
// without that bit the byte is the note and all five fields are there.
inline constexpr unsigned kPackedCell = 0x80;
inline constexpr unsigned kAllFields = 0x1F;
}  // namespace pattern

// An instrument header, from its size field; its sample headers follow it.
namespace instrument {
inline constexpr std::size_t kSize = 0;               // u32
inline constexpr std::size_t kSampleCount = 27;       // u16
inline constexpr std::size_t kSampleHeaderSize = 29;  // u32
inline constexpr std::size_t kSampleForNote = 33;     // 96 bytes
inline constexpr std::size_t kVolumePoints = 129;     // 12 x (u16 tick, u16 value)
inline constexpr std::size_t kPanningPoints = 177;    // 12 x (u16 tick, u16 value)
inline constexpr std::size_t kVolumePointCount = 225;
inline constexpr std::size_t kPanningPointCount = 226;
inline constexpr std::size_t kVolumeSustain = 227;    // then loop start, loop end
inline constexpr std::size_t kPanningSustain = 230;   // then loop start, loop end
inline constexpr std::size_t kVolumeType = 233;       // bit 0 on, 1 sustain, 2 loop
inline constexpr std::size_t kPanningType = 234;
inline constexpr std::size_t kVibratoType = 235;
inline constexpr std::size_t kVibratoSweep = 236;
inline constexpr std::size_t kVibratoDepth = 237;
inline constexpr std::size_t kVibratoRate = 238;
inline constexpr std::size_t kFadeout = 239;          // u16
inline constexpr std::size_t kKnownSize = 263;
inline constexpr std::size_t kMinimumSize = 4;
inline constexpr std::size_t kEnvelopePoints = 12;
inline constexpr std::size_t kEnvelopePointBytes = 4;
}  // namespace instrument

// A sample header; all of an instrument's sample headers come before its sample data.
namespace sample {
inline constexpr std::size_t kLength = 0;        // u32, bytes
inline constexpr std::size_t kLoopStart = 4;     // u32, bytes
inline constexpr std::size_t kLoopLength = 8;    // u32, bytes
inline constexpr std::size_t kVolume = 12;
inline constexpr std::size_t kFinetune = 13;     // s8
inline constexpr std::size_t kType = 14;         // bits 0-1 loop, bit 4: 16-bit
inline constexpr std::size_t kPanning = 15;
inline constexpr std::size_t kRelativeNote = 16; // s8
inline constexpr std::size_t kKnownSize = 40;    // with the 22-byte name from 18
}  // namespace sample

}  // namespace engine::xm_layout
