// The host side of the sequencer's platform seam: a virtual clock that only
// moves when the worker sleeps or waits for the vertical blank, a vertical
// blank at a fixed refresh rate, and a record of the messages posted to the
// (absent) main window. Runs the worker deterministically and as fast as the
// machine allows.
#pragma once
#include <cstdint>
#include <vector>

struct VirtualClockObserver {
  // Called after every move of the clock, before the worker goes on, and
  // before the present that follows a vertical-blank wait. The observer plays
  // the window thread: it may set ControlFlags, and it advances the music.
  void (*clockMoved)(std::uint64_t nowUs) = nullptr;
  // Called for every message the worker posts, after it was recorded.
  void (*messagePosted)(unsigned message) = nullptr;
};

struct PostedMessage {
  std::uint64_t atUs;
  unsigned message;
};

// Time 0, the given refresh rate (a vertical blank every 1/refreshHz s;
// 0 means the wait returns at once), no messages, no observer. The
// display's vertical-blank wait is pointed at this clock.
void ResetVirtualClock(std::uint32_t refreshHz);
void SetVirtualClockObserver(const VirtualClockObserver& observer);

std::uint64_t VirtualNowUs();
// Moves the clock to the beginning of the next vertical blank.
void VirtualWaitVerticalBlank();
const std::vector<PostedMessage>& PostedMessages();
