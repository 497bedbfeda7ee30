#include "launcher/DisplayModeCatalog.h"

#include <utility>

DisplayModeCatalogRecord DisplayModeCatalog;

namespace {

constexpr char kFitEnding[7] = " (Fit)";
constexpr char kStretchEnding[7] = "      ";

// Adds value to a slot list unless it is there already. A value beyond the
// last slot is dropped: the first sixteen reported stay.
void AddDistinct(std::uint32_t* slots, std::uint32_t& count, std::uint32_t value) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (slots[i] == value) return;
  }
  if (count < kCatalogSlots) slots[count++] = value;
}

// "WIDTHxHEIGHT" and its ending. Built in a scratch buffer wide enough for
// any two 32-bit numbers, then cut to what the 16-byte label holds.
void WriteLabel(DisplayModeEntry& row, const char* ending) {
  char widthText[16];
  char heightText[16];
  FormatDecimal(static_cast<std::int32_t>(row.width), widthText);
  FormatDecimal(static_cast<std::int32_t>(row.height), heightText);
  char endingText[sizeof kFitEnding];
  CopyBytes(ending, endingText, sizeof endingText);
  char full[48] = "";
  AppendStrings(4, full, widthText, "x", heightText, endingText);
  CopyBytes(full, row.label, kLabelBytes - 1);
  row.label[kLabelBytes - 1] = '\0';
}

void StartRow(DisplayModeEntry& row, const ReportedMode& mode) {
  row.depths[0] = mode.bitsPerPixel;
  row.refreshRates[0] = mode.refreshRate;
  row.depthCount = 1;
  row.refreshCount = 1;
  row.width = mode.width;
  row.height = mode.height;
  const bool exactMultiple = mode.width % 320 == 0 && mode.height % 200 == 0;
  row.needsStretch = exactMultiple ? 0 : 1;
  row.area = mode.width * mode.height;   // low 32 bits, as unsigned arithmetic gives
  row.maxScaleX = mode.width / 320;
  row.maxScaleY = mode.height / 200;
  WriteLabel(row, exactMultiple ? kFitEnding : kStretchEnding);
}

}  // namespace

void ResetDisplayModeCatalog() {
  DisplayModeCatalog.count = 0;
  for (DisplayModeEntry& row : DisplayModeCatalog.rows) {
    row.refreshCount = 0;
    row.depthCount = 0;
  }
}

bool MergeReportedMode(const ReportedMode& mode) {
  auto& catalog = DisplayModeCatalog;
  if (catalog.count >= kCatalogRows) return false;   // a driver that goes on after the stop
  if ((mode.pixelFormatFlags & (kPixelFormatPaletteIndexed8 | kPixelFormatRgb)) != 0) {
    std::uint32_t index = 0;
    while (index < catalog.count &&
           (catalog.rows[index].width != mode.width || catalog.rows[index].height != mode.height)) {
      ++index;
    }
    DisplayModeEntry& row = catalog.rows[index];
    if (index < catalog.count) {
      AddDistinct(row.depths, row.depthCount, mode.bitsPerPixel);
      AddDistinct(row.refreshRates, row.refreshCount, mode.refreshRate);
    } else {
      StartRow(row, mode);
      ++catalog.count;
    }
  }
  return catalog.count < kCatalogRows;
}

void SortDisplayModeCatalog() {
  // An exchange sort, kept as it is because its order for equal areas (the
  // reverse of the former order) is what the resolution list shows.
  auto& rows = DisplayModeCatalog.rows;
  const std::uint32_t count = DisplayModeCatalog.count;
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t j = i; j < count; ++j) {
      if (rows[i].area >= rows[j].area) std::swap(rows[i], rows[j]);
    }
  }
}
