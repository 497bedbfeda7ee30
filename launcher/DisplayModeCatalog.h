// One row per distinct display resolution, with its depths and rates, and the
// small text helpers that build the rows' labels and the dialog's list texts.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kCatalogRows = 256;
inline constexpr std::uint32_t kCatalogSlots = 16;
inline constexpr std::uint32_t kLabelBytes = 16;

struct DisplayModeEntry {
  std::uint32_t area;
  std::uint32_t refreshCount;
  std::uint32_t depthCount;
  std::uint32_t depths[kCatalogSlots];
  std::uint32_t refreshRates[kCatalogSlots];
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t needsStretch;
  std::uint32_t maxScaleX;
  std::uint32_t maxScaleY;
  char label[kLabelBytes];
};

struct DisplayModeCatalogRecord {
  std::uint32_t count;
  DisplayModeEntry rows[kCatalogRows];
};

extern DisplayModeCatalogRecord DisplayModeCatalog;

// Pixel-format flags that make a reported mode usable.
inline constexpr std::uint32_t kPixelFormatPaletteIndexed8 = 0x20;
inline constexpr std::uint32_t kPixelFormatRgb = 0x40;

// What the driver reports for one mode, taken out of its surface description.
struct ReportedMode {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t refreshRate;
  std::uint32_t bitsPerPixel;
  std::uint32_t pixelFormatFlags;
};

// Empties the catalogue (count and the slot counts of every row).
void ResetDisplayModeCatalog();
// Merges one reported mode. Returns false once the catalogue is full, which
// ends the enumeration.
bool MergeReportedMode(const ReportedMode& mode);
// Ascending area; rows of equal area end in reverse of their former order.
void SortDisplayModeCatalog();

// Decimal text of value, NUL-terminated; writes at most 12 bytes.
void FormatDecimal(std::int32_t value, char* buffer);
// Appends the n strings after the text already in destination.
void AppendStrings(int n, char* destination, ...);
// Copies length bytes forward, four at a time, then the rest.
void CopyBytes(const void* source, void* destination, std::uint32_t length);
