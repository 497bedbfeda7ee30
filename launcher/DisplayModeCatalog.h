// One row per distinct display resolution, with its depths and rates.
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

void SortDisplayModeCatalog();
