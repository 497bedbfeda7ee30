// The synthesisers behind the instrument recipes. Each turns a recipe into
// one sample of plain values in -1..1 with its loop; Instruments.cpp scales
// it to 8 bits and adds the instrument's envelope and settings.
//
// Pitched kinds are built so that note C-4 sounds a C: the waveform's period
// is 32 << (relnote / 12) frames, and a loop holds a whole number of periods
// of every partial, so loops are seamless by construction.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/modulegen/Recipe.h"
#include "tools/xm/XmWriter.h"

namespace modulegen {

struct SynthSample {
  std::vector<double> wave;
  xm::LoopType loop = xm::LoopType::None;
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;
};

// Frames the recipe's sample takes, or 0 when its length is "rest" (given
// by what is left of the module's sample budget).
uint32_t RecipeLength(const Recipe& recipe);

// `length` is used by one-shot kinds (and must equal RecipeLength when that
// is not 0).
SynthSample Synthesise(const Recipe& recipe, uint32_t length);

}  // namespace modulegen
