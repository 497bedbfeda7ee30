// Placeholder memory display until the host display lands.
#include "video/Video.h"

std::uint8_t BackBuffer[kBackBufferWidth * kBackBufferHeight];
std::uint8_t HardwarePalette[256 * 4];
std::uint32_t PixelLut[256];

void ConvertFrame() {}
void PresentFrame() {}
void UploadPalette(std::uint32_t, std::uint32_t) {}
void WaitVerticalBlank() {}
void ClearScreen() {}
void RestoreVideoMode() {}
