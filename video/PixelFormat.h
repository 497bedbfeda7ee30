// Pixel formats and frame conversion: pure logic, every target.
#pragma once
#include <cstdint>

struct ChannelShifts {
  std::uint32_t redLeftShift, greenLeftShift, blueLeftShift;
  std::uint32_t redRightShift, greenRightShift, blueRightShift;
};

// A channel wider than 8 bits gets right shift 0: the 8-bit component lands in
// the channel's low bits rather than shifting by a negative amount.
ChannelShifts ComputeChannelShifts(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);

// PixelLut entries first..last from HardwarePalette (4-byte entries); last is
// capped at 255 so the table can never be overrun.
void BuildPixelLut(const std::uint8_t* hardwarePalette, const ChannelShifts& shifts,
                   std::uint32_t first, std::uint32_t last, std::uint32_t* lut);

// BackBuffer -> surface rows in the given bit count (16, 24, 32; any other
// writes nothing); each row starts pitch bytes after the previous one and the
// bytes between rows are left as they were.
void ConvertRows(const std::uint8_t* backBuffer, const std::uint32_t* lut, std::uint32_t bitCount,
                 std::uint8_t* surface, std::int32_t pitch);
// 8-bit path: rows copied unchanged.
void CopyRows8(const std::uint8_t* backBuffer, std::uint8_t* surface, std::int32_t pitch);

// Screen rectangle of the picture centred at its scaled size.
struct CentredRect {
  std::int32_t left, top, right, bottom;
};
CentredRect ComputeCentredRect(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t scaledWidth,
                               std::uint32_t scaledHeight);
