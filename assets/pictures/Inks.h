// What each palette index means to the pictures. The colours behind them are
// set in assets/palettes/Palettes.cpp; the pictures only ever name roles.
#pragma once
#include <cstdint>

namespace ink {

inline constexpr std::uint8_t kBlack = 0;
// Main palette roles.
inline constexpr std::uint8_t kTitle = 3;          // card lettering, the title's letters
inline constexpr std::uint8_t kCaption = 7;        // caption cards and the big letter
inline constexpr std::uint8_t kLine = 8;           // line drawings, outlines, hidden text
inline constexpr std::uint8_t kTitleEdge = 12;     // title logo rim (same in the logo palette)
inline constexpr std::uint8_t kRind = 17;          // pomelo rind
inline constexpr std::uint8_t kAccent = 18;        // hidden card ornaments
inline constexpr std::uint8_t kSpeech = 19;        // words in the speech balloon
inline constexpr std::uint8_t kMurmur = 22;        // the balloon's first, wordless frame
inline constexpr std::uint8_t kBlush = 25;         // cheeks and shoes of the cartoon
inline constexpr std::uint8_t kFlesh = 29;         // pomelo flesh, an open mouth
inline constexpr std::uint8_t kPith = 30;          // pith, paper of the balloon, eye whites
inline constexpr std::uint8_t kFleshLight = 31;    // flesh highlight, the title sun's middle band
inline constexpr std::uint8_t kLeaf = 35;          // the cartoon's leaf
inline constexpr std::uint8_t kTitleLow = 45;      // the title sun's lower band
inline constexpr std::uint8_t kSkinShade = 151;    // the cartoon's shaded side
inline constexpr std::uint8_t kSkin = 174;         // the cartoon's rind body
inline constexpr std::uint8_t kTitleHigh = 232;    // the title sun's upper band
// Logo palette roles (picture 20 only).
inline constexpr std::uint8_t kChrome[6] = {1, 2, 6, 9, 10, 11};  // top to bottom
inline constexpr std::uint8_t kLogoEdge = 12;
inline constexpr std::uint8_t kLogoDepth = 14;

}  // namespace ink
