// The demo's script: lead-in, opening titles, the music-synchronised cues,
// the ending, and looping. Worker thread only.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kFrameTableEntries = 24;

// Entry k is PictureBank entry k + 1; the hidden picture (entry 0) is reached directly.
extern const std::uint8_t* frameTable[kFrameTableEntries];

// The position order * 65536 + row as the worker compares it.
constexpr std::uint32_t SongThreshold(std::uint32_t order, std::uint32_t row) { return order * 65536u + row; }
// The engine reports order low, row high; the worker compares order high.
constexpr std::uint32_t SongPositionOf(std::uint32_t enginePosition) {
  return (enginePosition << 16) | (enginePosition >> 16);
}

// Returns once the music has reached (order, row); may instead switch to the
// hidden picture, end the worker or pause it.
void WaitForSongPosition(std::uint32_t order, std::uint32_t row);
[[noreturn]] void ShowHiddenPicture();
