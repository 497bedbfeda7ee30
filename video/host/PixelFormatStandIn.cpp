// Minimal pixel-format functions for the host display until the shared
// implementation lands; removed then.
#include "video/PixelFormat.h"

#include <cstring>

namespace {
// Gives the index of the lowest set bit, or 32 for a zero mask.
std::uint32_t LowestBit(std::uint32_t mask) {
  std::uint32_t bit = 0;
  while (bit < 32 && (mask & (1u << bit)) == 0) ++bit;
  return bit;
}
// Clears the lowest set bit on each pass, so it counts every set bit, not only the first run of
// ones.
std::uint32_t BitCount(std::uint32_t mask) {
  std::uint32_t count = 0;
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}
std::uint32_t Pack(std::uint8_t value, std::uint32_t rightShift, std::uint32_t leftShift) {
  return (static_cast<std::uint32_t>(value) >> rightShift) << leftShift;
}
}  // namespace

ChannelShifts ComputeChannelShifts(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
  // For green 0x07E0 this gives left 5 and right 2; masks of eight bits or more get 0.
  auto right = [](std::uint32_t mask) { return BitCount(mask) >= 8 ? 0u : 8u - BitCount(mask); };
  return {LowestBit(redMask), LowestBit(greenMask), LowestBit(blueMask), right(redMask), right(greenMask), right(blueMask)};
}

void BuildPixelLut(const std::uint8_t* palette, const ChannelShifts& s, std::uint32_t first, std::uint32_t last,
                   std::uint32_t* lut) {
  // The e < 256 bound keeps writes inside the table; a first greater than last writes nothing.
  for (std::uint32_t e = first; e <= last && e < 256; ++e) {
    const std::uint8_t* entry = palette + e * 4;
    lut[e] = Pack(entry[0], s.redRightShift, s.redLeftShift) | Pack(entry[1], s.greenRightShift, s.greenLeftShift) |
             Pack(entry[2], s.blueRightShift, s.blueLeftShift);
  }
}

void ConvertRows(const std::uint8_t* backBuffer, const std::uint32_t* lut, std::uint32_t bitCount,
                 std::uint8_t* surface, std::int32_t pitch) {
  // Any other bit count writes nothing. One pixel is written per step, and the bytes between rows
  // are left untouched.
  if (bitCount != 32) return;
  for (int y = 0; y < 200; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(surface + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < 320; ++x) row[x] = lut[backBuffer[y * 320 + x]];
  }
}

void CopyRows8(const std::uint8_t* backBuffer, std::uint8_t* surface, std::int32_t pitch) {
  // Copies 320 bytes per row, placing each row pitch bytes after the previous one.
  for (int y = 0; y < 200; ++y) std::memcpy(surface + static_cast<std::ptrdiff_t>(y) * pitch, backBuffer + y * 320, 320);
}
