// Remembers which rows of a song have been played, and in which state of
// what decides the rows after them (pattern loops, a break row left behind),
// so that the player can tell when the song comes back to where it has
// already been: the point where it starts over, by a jump, a break, the
// restart position or a pattern loop that never runs out.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

namespace engine {

class RowVisits {
 public:
  // The state of a row start with no loop counting, no loop row that may
  // still be read and no break row left behind: what AddChannelLoop and
  // AddBreakRow start from.
  static constexpr std::uint64_t kPlainState = 0;

  void Clear();
  // Records the start of (order, row) in the given loop state; true when that
  // row was already started in the same state.
  bool Visit(int order, int row, std::uint64_t loopState);

 private:
  // Rows started in the plain state: the usual case, one bit each.
  std::bitset<256 * 256> plain_;
  // Rows started in any other state, as a set of fingerprints of
  // (order, row, loop state), open addressing. It holds only what is needed
  // to catch a loop that never ends, so when it fills it starts afresh: that
  // delays the detection by one turn of such a loop and loses nothing else.
  static constexpr std::size_t kLoopSlots = 2048;
  std::array<std::uint64_t, kLoopSlots> looped_{};
  std::size_t loopedCount_ = 0;
};

// Folds one channel's pattern loop (the row it goes back to and its counter)
// into a row state; a channel with both at 0 leaves it unchanged.
std::uint64_t AddChannelLoop(std::uint64_t state, int channel, int loopRow, int counter);
// Folds the row a loop left behind for the next pattern into a row state;
// row 0 (none left behind) leaves it unchanged.
std::uint64_t AddBreakRow(std::uint64_t state, int row);

}  // namespace engine
