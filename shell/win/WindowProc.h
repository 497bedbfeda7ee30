// Window-thread state of the main window procedure: how the borderless view
// was entered, so that leaving it can undo exactly that.
#pragma once
#include <cstdint>

struct ViewStateRecord {
  std::uint32_t wasMaximized;    // 1: the borderless view was entered from a maximised window
  std::uint32_t forcedTopmost;   // 1: entering it made the window topmost
};

extern ViewStateRecord ViewState;
void ResetViewState();

// Sent by another process (the end-to-end tests' probe, a debugging tool) to
// learn where the music is; answered with BASSMOD_MusicGetPosition's value.
inline constexpr unsigned WM_DEMO_POSITION = 0x503;

// Posted to itself on WM_DISPLAYCHANGE: whether to take the fullscreen mode
// back is decided once the change (and any focus change with it) is over.
inline constexpr unsigned WM_DEMO_CHECK_MODE = 0x504;
