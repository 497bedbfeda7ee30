/*
 * Holds the preferred refresh rate and depth, and turns a chosen catalogue row and its slots into
 * run settings. OpeningRow picks the first row that fits 320x200 exactly, PreferredSlots finds the
 * preferred depth and rate in a row, and ApplyModeChoice writes that row's numbers; the catalogue
 * must be filled first.
 */
#include "launcher/SetupChoices.h"

#include "launcher/DisplayModeCatalog.h"
#include "shell/RunSettings.h"

SetupPreferencesRecord SetupPreferences{kInitialPreferredRefreshRate, kInitialPreferredDepth};

void ResetSetupPreferences() {
  SetupPreferences.preferredRefreshRate = kInitialPreferredRefreshRate;
  SetupPreferences.preferredDepth = kInitialPreferredDepth;
}

// First exact row, or 0 when there is none or the catalogue is empty.
std::uint32_t OpeningRow() {
  for (std::uint32_t row = 0; row < DisplayModeCatalog.count; ++row) {
    if (DisplayModeCatalog.rows[row].needsStretch == 0) return row;
  }
  return 0;
}

int FindSlot(const std::uint32_t* slots, std::uint32_t count, std::uint32_t value) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (slots[i] == value) return static_cast<int>(i);
  }
  return -1;
}

SlotSelection PreferredSlots(std::uint32_t row) {
  const DisplayModeEntry& entry = DisplayModeCatalog.rows[row];
  const int depth = FindSlot(entry.depths, entry.depthCount, SetupPreferences.preferredDepth);
  const int rate = FindSlot(entry.refreshRates, entry.refreshCount, SetupPreferences.preferredRefreshRate);
  // A preference the row lacks falls back to slot 0.
  return {depth < 0 ? 0u : static_cast<std::uint32_t>(depth), rate < 0 ? 0u : static_cast<std::uint32_t>(rate)};
}

void ApplyModeChoice(std::uint32_t row, std::uint32_t depthSlot, std::uint32_t rateSlot) {
  const DisplayModeEntry& entry = DisplayModeCatalog.rows[row];
  RunSettings.screenWidth.store(entry.width);
  RunSettings.screenHeight.store(entry.height);
  RunSettings.bitsPerPixel.store(entry.depths[depthSlot]);
  RunSettings.refreshRate.store(entry.refreshRates[rateSlot]);
  RunSettings.maxScaleX.store(entry.maxScaleX);
  RunSettings.maxScaleY.store(entry.maxScaleY);
  // One scale for both axes, the smaller, so 320x200 fits: 1920x1080 gives 6 and 5, so scale 5 and
  // 1600x1000.
  const std::uint32_t scale = entry.maxScaleX < entry.maxScaleY ? entry.maxScaleX : entry.maxScaleY;
  RunSettings.scaleX.store(scale);
  RunSettings.scaleY.store(scale);
  RunSettings.scaledWidth.store(scale * 320);
  RunSettings.scaledHeight.store(scale * 200);
}
