// Placeholder display until the DirectDraw implementation lands.
#include "video/Video.h"
#include "video/win/DisplayDevice.h"

// As a global, DisplayDevice is zero-initialised, so every surface and object pointer in it stays
// null.
DisplayDeviceRecord DisplayDevice;
std::uint8_t BackBuffer[kBackBufferWidth * kBackBufferHeight];
std::uint8_t HardwarePalette[256 * 4];
std::uint32_t PixelLut[256];

// Each display operation below returns at once without touching the display.
void CreateDisplayDevice() {}
void SetUpFullscreen() {}
void SetUpWindowed() {}
void ShutDownDisplay() {}
void ReleaseDisplayObject() {}
void ConvertFrame() {}
void PresentFrame() {}
void UploadPalette(std::uint32_t, std::uint32_t) {}
void WaitVerticalBlank() {}
void ClearScreen() {}
void RestoreVideoMode() {}
