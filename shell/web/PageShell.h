// The shell of the page: what the Windows window procedure does for keys,
// mouse and the worker's messages, behind the calls the page's script makes.
#pragma once
#include <cstdint>

// Key codes as the page passes them (the browser's keyCode, which for these
// keys is the Windows virtual-key code).
inline constexpr std::uint32_t kKeyEscape = 27;
inline constexpr std::uint32_t kKeyPause = 19;
inline constexpr std::uint32_t kKeyP = 'P';
inline constexpr std::uint32_t kKeyM = 'M';
inline constexpr std::uint32_t kKeyPadPlus = 107;
inline constexpr std::uint32_t kKeyPadMinus = 109;

// Mouse buttons as the page passes them (MouseEvent.buttons).
inline constexpr std::uint32_t kLeftButton = 1;
inline constexpr std::uint32_t kRightButton = 2;

// Sets up the run's options, opens the engine and plays the demo until it
// ends; returns then, with the engine closed.
void PlayDemo(bool musicEnabled, bool loopDemo);
void PressKey(std::uint32_t keyCode);
void PressMouse(std::uint32_t buttonsDown);

struct PageStateRecord {
  std::uint32_t currentVolume;   // 0..100
  std::uint32_t muted;
  std::uint32_t paused;
  std::uint32_t running;
};
extern PageStateRecord PageState;
