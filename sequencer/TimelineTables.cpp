#include "sequencer/TimelineTables.h"

// Opening titles: each fades its picture in from black and straight out again.
const TitlePalette titleFrom[kTitleCount] = {
    TitlePalette::kBlack, TitlePalette::kLogo,  TitlePalette::kBlack, TitlePalette::kMain,
    TitlePalette::kBlack, TitlePalette::kMain,  TitlePalette::kBlack, TitlePalette::kMain,
};
const TitlePalette titleTo[kTitleCount] = {
    TitlePalette::kLogo,  TitlePalette::kBlack, TitlePalette::kMain,  TitlePalette::kBlack,
    TitlePalette::kMain,  TitlePalette::kBlack, TitlePalette::kMain,  TitlePalette::kBlack,
};
const std::uint8_t titlePicture[kTitleCount] = {20, 20, 21, 21, 22, 22, 23, 23};
const std::uint8_t titleStepMs[kTitleCount] = {15, 14, 15, 14, 15, 14, 15, 14};

// The cue list, one source line per music order. Orders 13-17 repeat one
// pattern of cues and orders 18-20 another, as the score repeats.
const std::uint8_t cueOrder[kCueCount] = {
    2, 2, 2, 2, 2, 2,  // order 2
    3, 3, 3, 3, 3, 3,  // order 3
    4, 4, 4, 4, 4, 4,  // order 4
    5, 5, 5, 5, 5, 5, 5, 5,  // order 5
    6, 6, 6, 6, 6, 6,  // order 6
    7, 7, 7, 7, 7, 7, 7, 7,  // order 7
    8, 8, 8, 8, 8, 8,  // order 8
    9, 9, 9, 9, 9, 9, 9, 9,  // order 9
    10, 10, 10, 10, 10, 10,  // order 10
    11,  // order 11
    12,  // order 12
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // order 13
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // order 14
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  // order 15
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // order 16
    17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17,  // order 17
    18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18,  // order 18
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // order 19
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // order 20
    21, 21,  // order 21
};
const std::uint8_t cueRow[kCueCount] = {
    1, 14, 18, 32, 46, 48,  // order 2
    1, 14, 18, 32, 46, 48,  // order 3
    1, 14, 18, 32, 46, 48,  // order 4
    0, 8, 16, 24, 32, 40, 48, 56,  // order 5
    0, 8, 16, 24, 32, 48,  // order 6
    0, 8, 16, 24, 32, 40, 48, 56,  // order 7
    0, 8, 16, 24, 32, 48,  // order 8
    0, 8, 16, 24, 32, 40, 48, 56,  // order 9
    0, 8, 16, 24, 32, 48,  // order 10
    0,  // order 11
    0,  // order 12
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 13
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 14
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 15
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 16
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 17
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 18
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 19
    0, 4, 8, 12, 16, 20, 24, 28, 30, 32, 36, 40, 44, 46, 48, 52, 56, 58, 60, 62,  // order 20
    6, 20,  // order 21
};
const std::uint8_t cuePicture[kCueCount] = {
    14, 15, 14, 15, 16, 19,  // order 2
    17, 18, 16, 14, 15, 19,  // order 3
    18, 19, 15, 14, 15, 16,  // order 4
    2, 3, 4, 1, 5, 6, 7, 1,  // order 5
    8, 9, 10, 1, 11, 1,  // order 6
    2, 3, 4, 1, 5, 6, 7, 1,  // order 7
    8, 9, 10, 1, 11, 1,  // order 8
    2, 3, 4, 1, 5, 6, 7, 1,  // order 9
    8, 9, 10, 1, 11, 1,  // order 10
    22,  // order 11
    24,  // order 12
    7, 18, 24, 1, 14, 19, 3, 5, 19, 10, 2, 18, 15, 22, 4, 9, 10, 18, 3, 15,  // order 13
    7, 18, 24, 1, 14, 19, 3, 5, 19, 10, 2, 18, 15, 22, 4, 9, 10, 18, 3, 15,  // order 14
    7, 18, 24, 1, 14, 19, 3, 5, 19, 10, 2, 18, 15, 22, 4, 9, 10, 18, 3, 15,  // order 15
    7, 18, 24, 1, 14, 19, 3, 5, 19, 10, 2, 18, 15, 22, 4, 9, 10, 18, 3, 15,  // order 16
    7, 18, 24, 1, 14, 19, 3, 5, 19, 10, 2, 18, 15, 22, 4, 9, 10, 18, 3, 15,  // order 17
    5, 9, 19, 24, 22, 15, 17, 1, 4, 3, 7, 5, 6, 18, 19, 18, 15, 24, 17, 8,  // order 18
    5, 9, 19, 24, 22, 15, 17, 1, 4, 3, 7, 5, 6, 18, 19, 18, 15, 24, 17, 8,  // order 19
    5, 9, 19, 24, 22, 15, 17, 1, 4, 3, 7, 5, 6, 18, 19, 18, 15, 24, 17, 8,  // order 20
    12, 13,  // order 21
};
