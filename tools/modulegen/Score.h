// The score: a text a tracker musician can read and edit, turned into XM
// patterns and the order list.
//
//   title  Pomelira                     ; the module name
//   order  intro1 intro2 groove1 ...    ; the song, by pattern name
//   message Some words                  ; names of the sample-less instruments
//   drum   K 1 C-4                      ; a drum letter: instrument and note
//
//   phrase bassA inst 5 step 2          ; one channel's line; a token per step
//     A-2 . A-3,v40 . ^ . G-2 .         ; of `step` rows
//
//   pattern groove1                     ; 64 rows, 4 channels: d b h l
//     d: beat beat                      ; phrases in sequence, 64 rows in all
//     b: bassA bassA+5                  ; +N / -N transposes by semitones
//     h: stab*2                         ; *N repeats
//     l: -                              ; an empty channel
//     fx d 0 F04                        ; an effect laid over one cell
//
// Step tokens: a note (C-4, C#4, Db4) or drum letter, `.` (nothing), `^`
// (key off), `_N` (N empty rows), `@N` (from here a step is N rows). A note,
// a drum letter or `.` may carry suffixes after commas: vNN (volume 0..64),
// dN / uN (volume slide down / up by N per tick), gN (glide to the note at
// speed N),
// xEPP (effect E with hex parameter PP, e.g. x447 vibrato, xA04 slide),
// iN (another instrument). Bar lines `|` are for the eye only.
#pragma once

#include <string>
#include <vector>

#include "tools/xm/XmWriter.h"

namespace modulegen {

inline constexpr int kChannels = 4;
inline constexpr int kRows = 64;

struct Score {
  std::string title;
  std::vector<uint8_t> orders;
  std::vector<std::string> patternNames;  // in pattern number order
  std::vector<xm::Pattern> patterns;
  std::vector<std::string> message;
};

// Throws SourceError with file and line on any mistake.
Score ParseScore(const std::string& text, const std::string& fileName);

}  // namespace modulegen
