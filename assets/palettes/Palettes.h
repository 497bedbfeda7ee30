// The two coloured palettes, built from role colours and smooth ramps.
#pragma once
#include <array>
#include <cstdint>

namespace art {

using Palette = std::array<std::uint8_t, 768>;

Palette BuildMainPalette();
Palette BuildLogoPalette();
int DistinctColours(const Palette& palette);

}  // namespace art
