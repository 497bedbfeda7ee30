// Lays the 25 committed pictures out on one PNG, each through the palette it
// is shown with, labelled with its index and role:
//   contactsheet assets/content docs/contact-sheet.png
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/font/StrokeFont.h"

namespace {

// The sheet is 5*320 + 6*10 = 1660 pixels wide and 5*220 + 6*10 = 1160 pixels high. Each cell is a
// 20-pixel label strip above its picture.
constexpr int kColumns = 5, kRows = 5, kGap = 10, kLabel = 20;
constexpr int kCellWidth = 320, kCellHeight = 200 + kLabel;
constexpr int kSheetWidth = kColumns * kCellWidth + (kColumns + 1) * kGap;
constexpr int kSheetHeight = kRows * kCellHeight + (kRows + 1) * kGap;
// Index 20 is the "GROUP LOGO" role below. It is the only picture drawn with logo.pal.
constexpr int kLogoPicture = 20;

// Entry n is the role of picture n in pictures.bin and is printed after its index.
constexpr const char* kRoles[25] = {
    "HIDDEN CARD", "CAPTION", "CAPTION", "CAPTION", "CAPTION", "CAPTION", "CAPTION", "CAPTION", "CAPTION",
    "CAPTION", "CAPTION", "BIG LETTER", "SPEAKER", "SPEAKER", "DANCER", "DANCER", "DANCER", "DANCER",
    "DANCER", "DANCER", "GROUP LOGO", "ANNOUNCEMENT", "TITLE LOGO", "SUBTITLE", "DANCER CLOSE-UP"};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, which the size check in main then
  // rejects.
  return {std::istreambuf_iterator<char>(in), {}};
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length field counts only the data, while the CRC covers the four type bytes plus the data,
// so both are built from `body`.
void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBigEndian(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    // Each scanline starts with its filter-type byte.
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rgb.begin() + y * width * 3, rgb.begin() + (y + 1) * width * 3);
  }
  // compressBound gives the worst-case size; the buffer is shrunk to the real compressed size
  // afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  // Bit depth 8, colour type 2 (truecolour), then compression, filter and interlace methods, all
  // 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: contactsheet CONTENT_FOLDER OUT.png\n");
    return 2;
  }
  const std::string folder = argv[1];
  const auto bank = ReadFile(folder + "/pictures.bin");
  const auto mainPalette = ReadFile(folder + "/main.pal");
  const auto logoPalette = ReadFile(folder + "/logo.pal");
  // 25 pictures of 320*200 = 64000 one-byte palette indices each, and palettes of 256 RGB triples.
  if (bank.size() != 25 * 64000 || mainPalette.size() != 768 || logoPalette.size() != 768) {
    std::fprintf(stderr, "contactsheet: %s does not hold the content files\n", folder.c_str());
    return 1;
  }

  // Dark grey background (28, 28, 28), which also fills the gaps between cells.
  std::vector<std::uint8_t> sheet(kSheetWidth * kSheetHeight * 3, 28);
  auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* px = &sheet[(y * kSheetWidth + x) * 3];
    px[0] = r, px[1] = g, px[2] = b;
  };
  for (int n = 0; n < 25; ++n) {
    // For example, picture 7 sits in column 2 and row 1: left = 10 + 2*330 = 670 and top = 10 +
    // 230 = 240.
    const int left = kGap + (n % kColumns) * (kCellWidth + kGap);
    const int top = kGap + (n / kColumns) * (kCellHeight + kGap);
    const auto& palette = n == kLogoPicture ? logoPalette : mainPalette;
    // VGA components are 0..63; scale to 0..255 the way the display does.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t index = bank[n * 64000 + y * 320 + x];
        // A component of 63 becomes 252, so the brightest colour stays just below 255.
        put(left + x, top + kLabel + y, palette[index * 3] * 4, palette[index * 3 + 1] * 4, palette[index * 3 + 2] * 4);
      }
    const std::string label = std::to_string(n) + "  " + kRoles[n];
    const art::Shape text = art::Text(label, {static_cast<double>(left), static_cast<double>(top + 3)}, {9, 1.0, 1.5});
    // Only the top 18 rows of the strip are tested. A pixel is inked when the text shape's value
    // at its centre is at or below zero.
    for (int y = top; y < top + kLabel - 2; ++y)
      for (int x = left; x < left + kCellWidth; ++x)
        if (text({x + 0.5, y + 0.5}) <= 0) put(x, y, 200, 200, 190);
  }
  // Exit status is 2 for bad usage and 1 for unreadable input or a failed write.
  if (!WritePng(argv[2], sheet, kSheetWidth, kSheetHeight)) {
    std::fprintf(stderr, "contactsheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
