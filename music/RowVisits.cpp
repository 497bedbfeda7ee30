#include "music/RowVisits.h"

namespace engine {
namespace {

// Scrambles a row's place and its loop state into a fingerprint (the
// finaliser of splitmix64): every input bit reaches every output bit.
std::uint64_t Fingerprint(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Mixes one part of the state in; never kPlainState, so a loop or a break
// row is never taken for none.
std::uint64_t AddPart(std::uint64_t state, std::uint64_t part) { return Fingerprint(state ^ Fingerprint(part + 1)) | 1; }

// Channels are numbered below 256: this tag keeps a break row apart from any channel's loop.
constexpr std::uint64_t kBreakRowTag = std::uint64_t{1} << 24;

}  // namespace

std::uint64_t AddChannelLoop(std::uint64_t state, int channel, int loopRow, int counter) {
  if (loopRow == 0 && counter == 0) return state;
  return AddPart(state, (static_cast<std::uint64_t>(channel & 0xFF) << 16) |
                            (static_cast<std::uint64_t>(loopRow & 0xFF) << 8) | static_cast<std::uint64_t>(counter & 0xFF));
}

std::uint64_t AddBreakRow(std::uint64_t state, int row) {
  if (row == 0) return state;
  return AddPart(state, kBreakRowTag | static_cast<std::uint64_t>(row & 0xFF));
}

void RowVisits::Clear() {
  plain_.reset();
  looped_.fill(0);
  loopedCount_ = 0;
}

bool RowVisits::Visit(int order, int row, std::uint64_t loopState) {
  const auto where = (static_cast<std::uint64_t>(order & 0xFF) << 8) | static_cast<std::uint64_t>(row & 0xFF);
  if (loopState == kPlainState) {
    const bool seen = plain_.test(where);
    plain_.set(where);
    return seen;
  }
  const std::uint64_t key = Fingerprint(loopState ^ Fingerprint(where)) | 1;  // 0 marks a free slot
  if (loopedCount_ >= kLoopSlots * 3 / 4) {
    looped_.fill(0);
    loopedCount_ = 0;
  }
  for (std::size_t i = key % kLoopSlots;; i = (i + 1) % kLoopSlots) {
    if (looped_[i] == key) return true;
    if (looped_[i] == 0) {
      looped_[i] = key;
      ++loopedCount_;
      return false;
    }
  }
}

}  // namespace engine
