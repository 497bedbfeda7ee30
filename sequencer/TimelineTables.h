// The script's data: the opening titles and the music-synchronised cues.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kTitleCount = 8;
inline constexpr std::uint32_t kCueCount = 224;

enum class TitlePalette : std::uint8_t { kBlack, kMain, kLogo };

// Parallel columns, one row per opening title, in playing order.
extern const TitlePalette titleFrom[kTitleCount];
extern const TitlePalette titleTo[kTitleCount];
extern const std::uint8_t titlePicture[kTitleCount];   // PictureBank index
extern const std::uint8_t titleStepMs[kTitleCount];

// Parallel columns, one row per cue, in playing order; positions rise.
extern const std::uint8_t cueOrder[kCueCount];
extern const std::uint8_t cueRow[kCueCount];
extern const std::uint8_t cuePicture[kCueCount];   // PictureBank index

// Where the ending starts, and what it fades out.
inline constexpr std::uint32_t kEndingOrder = 21;
inline constexpr std::uint32_t kEndingRow = 52;
inline constexpr std::uint32_t kEndingPicture = 13;
inline constexpr std::uint32_t kEndingStepMs = 10;

inline constexpr std::uint32_t kHiddenPicture = 0;
inline constexpr std::uint32_t kLeadInTicks = 100;
