// Builds the module's sampled instruments from their recipes: synthesis,
// scaling to 8 bits, envelope, vibrato and sample settings.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/modulegen/Recipe.h"
#include "tools/xm/XmWriter.h"

namespace modulegen {

// `sampleFrames` is the total of all samples; the one recipe whose length
// is "rest" takes what the others leave.
std::vector<xm::Instrument> BuildInstruments(const std::vector<Recipe>& recipes,
                                             uint32_t sampleFrames);

}  // namespace modulegen
