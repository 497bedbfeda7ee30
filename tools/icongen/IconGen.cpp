// Draws the program icon, a pomelo slice, at 32x32 and 16x16 in 16 colours
// and writes it as a Windows .ico file: icongen OUT.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// The values are the palette indices the 4-bit rows store. kClear (0) is also what sets a pixel's
// transparency bit in the mask.
enum Colour : std::uint8_t { kClear, kRind, kRindLight, kPith, kFlesh, kFleshLight, kSeed, kOutline };

// 16-entry palette (B, G, R, 0); entries past kOutline stay black.
constexpr std::uint8_t kPalette[16][4] = {
    {0, 0, 0, 0},       {40, 150, 90, 0},   {90, 210, 170, 0},  {200, 240, 250, 0},
    {90, 110, 240, 0},  {140, 170, 255, 0}, {60, 200, 250, 0},  {30, 60, 40, 0},
};

// r is the distance from the centre in units of half the size. Rings from outside in: clear beyond
// 1, outline to 0.90, rind to 0.80, pith to 0.70, and pith again in the core below 0.12. At size
// 32, pixel (31, 15) gives r ≈ 0.969, which is outline.
Colour PixelAt(int size, int x, int y) {
  const double c = (size - 1) / 2.0, dx = x - c, dy = y - c;
  const double r = std::hypot(dx, dy) / (size / 2.0);
  if (r > 1.0) return kClear;
  if (r > 0.90) return kOutline;
  // Rows grow downward, so dy < 0 lights the upper half of the rind.
  if (r > 0.80) return dy < 0 ? kRindLight : kRind;
  if (r > 0.70) return kPith;
  if (r < 0.12) return kPith;
  // Eight segments divided by pale membranes.
  const double angle = std::atan2(dy, dx) + std::numbers::pi;
  // segment runs from 0 to 8 around the circle, and toEdge is the distance to the nearest boundary
  // in segment units. Multiplying by r*size turns that into a width along the arc, so membranes
  // stay about equally thick from core to rind.
  const double segment = angle / (2 * std::numbers::pi) * 8;
  const double toEdge = std::fabs(segment - std::round(segment));
  if (toEdge * r * size < 0.55) return kPith;
  // Seeds appear only at 32 pixels, in the 0.38–0.46 ring, within 0.12 of a segment's middle.
  if (size >= 32 && r > 0.38 && r < 0.46 && std::fabs(segment - std::floor(segment) - 0.5) < 0.12) return kSeed;
  return (dx + dy < 0) ? kFleshLight : kFlesh;
}

// ICO and BMP fields are little-endian.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) { out.push_back(v & 0xFF); out.push_back(v >> 8 & 0xFF); }
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

// One icon image: BITMAPINFOHEADER, palette, 4-bit colour rows, 1-bit mask rows (bottom-up).
std::vector<std::uint8_t> IconImage(int size) {
  std::vector<std::uint8_t> image;
  // Rows are padded to 4 bytes. At 32 pixels a colour row is 16 bytes and a mask row 4. At 16
  // pixels they are 8 and 4, since the mask's 2 bytes pad up to 4.
  const int colourRow = ((size * 4 + 31) / 32) * 4, maskRow = ((size + 31) / 32) * 4;
  // The height is doubled because an icon bitmap counts the colour rows and the mask rows
  // together.
  Put32(image, 40); Put32(image, size); Put32(image, size * 2); Put16(image, 1); Put16(image, 4);
  Put32(image, 0); Put32(image, colourRow * size + maskRow * size); Put32(image, 0); Put32(image, 0);
  Put32(image, 16); Put32(image, 0);
  for (const auto& entry : kPalette) image.insert(image.end(), entry, entry + 4);
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(colourRow, 0);
    // Even columns take the high nibble.
    for (int x = 0; x < size; ++x) row[x / 2] |= PixelAt(size, x, y) << (x % 2 ? 0 : 4);
    image.insert(image.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskRow, 0);
    // A set bit marks a transparent pixel, with the leftmost pixel in the top bit.
    for (int x = 0; x < size; ++x) if (PixelAt(size, x, y) == kClear) row[x / 8] |= 0x80 >> (x % 8);
    image.insert(image.end(), row.begin(), row.end());
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) { std::fprintf(stderr, "usage: icongen OUT.ico\n"); return 2; }
  const std::vector<std::uint8_t> images[] = {IconImage(32), IconImage(16)};
  std::vector<std::uint8_t> file;
  // Reserved 0, type 1 (icon), two images.
  Put16(file, 0); Put16(file, 1); Put16(file, 2);
  // The 6-byte header and two 16-byte entries put the first image at offset 38.
  std::uint32_t offset = 6 + 16 * 2;
  for (int i = 0; i < 2; ++i) {
    const int size = i == 0 ? 32 : 16;
    // Width, height, 16 palette colours and a reserved byte.
    file.push_back(size); file.push_back(size); file.push_back(16); file.push_back(0);
    Put16(file, 1); Put16(file, 4); Put32(file, images[i].size()); Put32(file, offset);
    offset += images[i].size();
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::FILE* out = std::fopen(argv[1], "wb");
  // A failed open skips the write and close, and perror reports the error.
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
