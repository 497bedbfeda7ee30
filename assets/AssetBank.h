// The constant data the demo shows and plays, carried in the program image.
// Everything here is read-only and addressed directly; nothing is copied
// except picture by picture into the BackBuffer.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kPaletteBytes = 768;
inline constexpr std::size_t kHardwarePaletteBytes = 1024;
inline constexpr std::size_t kPictureBytes = 64000;
inline constexpr std::size_t kPictureCount = 25;

// Defined by the assembler next to the picture bank, hence C names.
extern "C" {
extern const std::uint8_t BlackPalette[kPaletteBytes];
extern const std::uint8_t MainPalette[kPaletteBytes];
extern const std::uint8_t LogoPalette[kPaletteBytes];
extern const std::uint8_t InitialHardwarePalette[kHardwarePaletteBytes];
}

// One read-only block: the XM module, immediately followed by the 25
// pictures; picture n starts n * kPictureBytes after PictureBank.
extern const std::uint8_t* const MusicModule;
extern const std::size_t MusicModuleSize;
extern const std::uint8_t* const PictureBank;
