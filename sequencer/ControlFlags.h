// Words shared by the window thread and the worker, without locks: each is
// loaded and stored whole, never read-modified-written by two threads.
#pragma once
#include <atomic>
#include <cstdint>

inline constexpr std::uint32_t kRequestSet = 0xFFFFFFFFu;   // quit / pause

struct ControlFlagsRecord {
  std::atomic<std::uint32_t> quitRequested;
  std::atomic<std::uint32_t> pauseRequested;
  std::atomic<std::uint32_t> hiddenPictureRequested;
  std::atomic<std::uint32_t> savedMusicPosition;
  std::atomic<std::uint32_t> pausedTicks;
};

extern ControlFlagsRecord ControlFlags;
void ResetControlFlags();

inline bool IsQuitRequested() { return ControlFlags.quitRequested.load() == kRequestSet; }

// Messages the worker posts to the main window (wParam = lParam = 0).
inline constexpr unsigned WM_DEMO_ENDED = 0x500;
inline constexpr unsigned WM_DEMO_PAUSE = 0x501;
inline constexpr unsigned WM_DEMO_RESUME = 0x502;
