// Makes the demo's module from its sources in assets/music: the instrument
// recipes (instruments.txt) and the score (score.txt).
//
// The module's layout is fixed: 249,140 bytes, 4 channels, 17 patterns of 64
// rows in 7,559 bytes, 12 instruments with one 8-bit sample each (237,048
// bytes of samples) and 17 instruments without samples. The generator meets
// those sizes by construction: one recipe takes the rest of the sample budget
// as its length, and the patterns reach their size by storing some note
// cells unpacked instead of packed (see FitPatternBytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/xm/XmWriter.h"

namespace modulegen {

struct ModuleLayout {
  static constexpr size_t kTotalBytes = 249140;
  static constexpr size_t kPatternBytes = 7559;
  static constexpr uint32_t kSampleBytes = 237048;
  static constexpr size_t kPatterns = 17;
  static constexpr size_t kSampledInstruments = 12;
  static constexpr size_t kInstruments = 29;
};

// Switches cells from the packed to the unpacked form, first pattern first,
// until the patterns take exactly `bytes`. Throws SourceError when the score
// is too dense for `bytes` or too sparse to reach it. Returns the bytes the
// unpacked cells added: the room the score still has.
size_t FitPatternBytes(std::vector<xm::Pattern>& patterns, size_t bytes);

// `spareBytes`, when given, receives FitPatternBytes' result.
xm::Module BuildModule(const std::string& instrumentsText, const std::string& scoreText,
                       size_t* spareBytes = nullptr);
// Reads <dir>/instruments.txt and <dir>/score.txt.
std::vector<uint8_t> GenerateModule(const std::string& musicDir, size_t* spareBytes = nullptr);

}  // namespace modulegen
