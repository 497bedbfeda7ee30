/*
 * Turns the 8-bit palette indices of a 320x200 back buffer into 16-, 24- or 32-bit surface pixels
 * through a 256-entry table. ComputeChannelShifts finds where each 8-bit component must land from
 * the channel masks, BuildPixelLut applies those shifts to palette entries, and ConvertRows looks
 * up each back-buffer byte in the table, four at a time. Palette changes reach the picture only
 * after the table entries are rebuilt and the frame is converted again.
 */
#include "video/PixelFormat.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Channel {
  std::uint32_t leftShift, rightShift;
};

Channel AnalyseMask(std::uint32_t mask) {
  // left is the lowest set bit and width is the run of ones above it. For red 0xF800, left is 11,
  // width 5 and right shift 3, so 0xFF becomes 0x1F<<11. A zero mask gives left 31, width 0 and
  // right shift 8, so that channel is always 0.
  const std::uint32_t left = mask == 0 ? 31u : static_cast<std::uint32_t>(std::countr_zero(mask));
  const std::uint32_t width = static_cast<std::uint32_t>(std::countr_one(mask >> left));
  return {left, width >= 8 ? 0u : 8u - width};
}

// Surface writes go through memcpy: the rows need not be word aligned, and
// the compiler turns each one into a single store.
inline void StoreWord(std::uint8_t* at, std::uint32_t word) { std::memcpy(at, &word, sizeof word); }

std::uint8_t* RowStart(std::uint8_t* surface, std::int32_t pitch, int row) {
  return surface + static_cast<std::ptrdiff_t>(row) * pitch;
}

// Four indices come in one load, the first in the low byte.
static_assert(std::endian::native == std::endian::little);
inline std::uint32_t LoadIndices(const std::uint8_t* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Puts two pixels in each word, the first in the low half so it comes first in memory; only each
// entry's low 16 bits are used. Since 320 is a multiple of 4, no pixels are left over at the end
// of a row.
void ConvertRows16(const std::uint8_t* source, const std::uint32_t* lut, std::uint8_t* surface, std::int32_t pitch) {
  for (int row = 0; row < kHeight; ++row, source += kWidth) {
    std::uint8_t* out = RowStart(surface, pitch, row);
    for (int x = 0; x < kWidth; x += 4, out += 8) {
      const std::uint32_t indices = LoadIndices(source + x);
      StoreWord(out, (lut[indices & 0xFF] & 0xFFFFu) | (lut[(indices >> 8) & 0xFF] << 16));
      StoreWord(out + 4, (lut[(indices >> 16) & 0xFF] & 0xFFFFu) | (lut[indices >> 24] << 16));
    }
  }
}

// Packs four 3-byte pixels into three words: a's three bytes and b's low byte, then b's upper two
// bytes and c's lower two, then c's top byte and d's three bytes.
void ConvertRows24(const std::uint8_t* source, const std::uint32_t* lut, std::uint8_t* surface, std::int32_t pitch) {
  for (int row = 0; row < kHeight; ++row, source += kWidth) {
    std::uint8_t* out = RowStart(surface, pitch, row);
    for (int x = 0; x < kWidth; x += 4, out += 12) {
      const std::uint32_t indices = LoadIndices(source + x);
      const std::uint32_t a = lut[indices & 0xFF], b = lut[(indices >> 8) & 0xFF];
      const std::uint32_t c = lut[(indices >> 16) & 0xFF], d = lut[indices >> 24];
      StoreWord(out, (a & 0xFFFFFFu) | (b << 24));
      StoreWord(out + 4, ((b >> 8) & 0xFFFFu) | (c << 16));
      StoreWord(out + 8, ((c >> 16) & 0xFFu) | (d << 8));
    }
  }
}

void ConvertRows32(const std::uint8_t* source, const std::uint32_t* lut, std::uint8_t* surface, std::int32_t pitch) {
  for (int row = 0; row < kHeight; ++row, source += kWidth) {
    std::uint8_t* out = RowStart(surface, pitch, row);
    for (int x = 0; x < kWidth; x += 4, out += 16) {
      const std::uint32_t indices = LoadIndices(source + x);
      StoreWord(out, lut[indices & 0xFF]);
      StoreWord(out + 4, lut[(indices >> 8) & 0xFF]);
      StoreWord(out + 8, lut[(indices >> 16) & 0xFF]);
      StoreWord(out + 12, lut[indices >> 24]);
    }
  }
}

}  // namespace

ChannelShifts ComputeChannelShifts(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask) {
  const Channel red = AnalyseMask(redMask), green = AnalyseMask(greenMask), blue = AnalyseMask(blueMask);
  return {red.leftShift, green.leftShift, blue.leftShift, red.rightShift, green.rightShift, blue.rightShift};
}

// Reads each entry's first three bytes as red, green and blue. With 565 shifts, red 0xFF, green
// 0x80 and blue 0 give (0xFF>>3)<<11 | (0x80>>2)<<5 = 0xFC00.
void BuildPixelLut(const std::uint8_t* hardwarePalette, const ChannelShifts& shifts, std::uint32_t first,
                   std::uint32_t last, std::uint32_t* lut) {
  // Caps the index only at the top; a first greater than last writes nothing.
  if (last > 255) last = 255;
  for (std::uint32_t i = first; i <= last; ++i) {
    const std::uint32_t red = hardwarePalette[i * 4], green = hardwarePalette[i * 4 + 1];
    const std::uint32_t blue = hardwarePalette[i * 4 + 2];
    lut[i] = ((red >> shifts.redRightShift) << shifts.redLeftShift) |
             ((green >> shifts.greenRightShift) << shifts.greenLeftShift) |
             ((blue >> shifts.blueRightShift) << shifts.blueLeftShift);
  }
}

void ConvertRows(const std::uint8_t* backBuffer, const std::uint32_t* lut, std::uint32_t bitCount,
                 std::uint8_t* surface, std::int32_t pitch) {
  switch (bitCount) {
    case 16: ConvertRows16(backBuffer, lut, surface, pitch); break;
    case 24: ConvertRows24(backBuffer, lut, surface, pitch); break;
    case 32: ConvertRows32(backBuffer, lut, surface, pitch); break;
    // 8 bits goes through CopyRows8 instead; here it leaves the surface as it was.
    default: break;
  }
}

void CopyRows8(const std::uint8_t* backBuffer, std::uint8_t* surface, std::int32_t pitch) {
  // Each row is a whole number of words; memcpy moves them in the widest
  // stores the target has.
  for (int row = 0; row < kHeight; ++row, backBuffer += kWidth) {
    std::memcpy(RowStart(surface, pitch, row), backBuffer, kWidth);
  }
}

CentredRect ComputeCentredRect(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t scaledWidth,
                               std::uint32_t scaledHeight) {
  // Halving rounds down, so an odd leftover puts the extra pixel at the bottom or right. A 640x480
  // screen with a 640x400 picture gives (0, 40, 640, 440).
  const std::uint32_t top = (screenHeight - scaledHeight) >> 1;
  const std::uint32_t left = (screenWidth - scaledWidth) >> 1;
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
          static_cast<std::int32_t>(left + scaledWidth), static_cast<std::int32_t>(top + scaledHeight)};
}
