// What the rest of the system asks of video output while the demo runs.
// Windows implements it on DirectDraw; the host on a memory display.
#pragma once
#include <cstdint>

inline constexpr int kBackBufferWidth = 320;
inline constexpr int kBackBufferHeight = 200;

extern std::uint8_t BackBuffer[kBackBufferWidth * kBackBufferHeight];
extern std::uint8_t HardwarePalette[256 * 4];   // PALETTEENTRY layout
extern std::uint32_t PixelLut[256];

void ConvertFrame();
// While a lost surface cannot be restored, ConvertFrame keeps trying, in
// short sleeps, until this answers true; then it writes nothing. The worker
// hands its quit rule down here (asked at every sleep, it may also hold the
// worker for a pause); a display that never loses its surfaces only keeps it.
using LostSurfaceGiveUpQuery = bool (*)();
void SetLostSurfaceGiveUp(LostSurfaceGiveUpQuery query);
// Polled by the worker: if another program took the screen, waits as
// ConvertFrame does until it is ours again, then shows the palette and the
// last converted frame again. Returns at once while the display is ours.
void RecoverLostDisplay();
void PresentFrame();
// The frame just presented stays on screen while the worker waits (for the
// music, or for ever on the hidden picture): it must reach the screen now.
void FlushFrameToScreen();
void UploadPalette(std::uint32_t first, std::uint32_t last);
// True while the screen itself shows palette indices (an 8-bit fullscreen
// mode): a new palette changes the picture at once, with nothing to present.
bool ScreenFollowsPalette();
void WaitVerticalBlank();
void ClearScreen();
