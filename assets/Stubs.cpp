// Placeholder content until the real palettes, pictures and module land.
#include "assets/AssetBank.h"

namespace {
constexpr std::size_t kStandInModuleBytes = 0;
// One array holds the module bytes followed by kPictureCount pictures, so PictureBank lies
// kStandInModuleBytes into it and picture n starts n * kPictureBytes after PictureBank.
const std::uint8_t assetBlock[kStandInModuleBytes + kPictureCount * kPictureBytes] = {};
}  // namespace

const std::uint8_t BlackPalette[kPaletteBytes] = {};
const std::uint8_t MainPalette[kPaletteBytes] = {};
const std::uint8_t LogoPalette[kPaletteBytes] = {};
const std::uint8_t InitialHardwarePalette[kHardwarePaletteBytes] = {};
const std::uint8_t* const MusicModule = assetBlock;
const std::size_t MusicModuleSize = kStandInModuleBytes;
const std::uint8_t* const PictureBank = assetBlock + kStandInModuleBytes;
