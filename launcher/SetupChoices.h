// The setup dialog's choices, apart from its controls: which row it opens
// on, which depth and rate it selects for a row, and what "Run demo" writes.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kInitialPreferredRefreshRate = 70;
inline constexpr std::uint32_t kInitialPreferredDepth = 8;

struct SetupPreferencesRecord {
  std::uint32_t preferredRefreshRate;
  std::uint32_t preferredDepth;
};
extern SetupPreferencesRecord SetupPreferences;
void ResetSetupPreferences();   // back to 70 Hz and 8 bits

// The first row (in catalogue order) that is an exact multiple of 320x200,
// else row 0.
std::uint32_t OpeningRow();

struct SlotSelection {
  std::uint32_t depthSlot;
  std::uint32_t rateSlot;
};
// The preferred depth and rate where the row offers them, else slot 0.
SlotSelection PreferredSlots(std::uint32_t row);

// Index of the first slot holding value, or -1.
int FindSlot(const std::uint32_t* slots, std::uint32_t count, std::uint32_t value);

// Fills the ten mode values of RunSettings from a row and its two slots.
void ApplyModeChoice(std::uint32_t row, std::uint32_t depthSlot, std::uint32_t rateSlot);
