#include "music/SilentOutput.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "music/Engine.h"

namespace {

struct SilentOutputState {
  std::mutex lock;  // guards the fields below except `heard`
  std::condition_variable wake;
  std::thread thread;
  bool open = false;
  bool manual = false;
  std::atomic<bool> stopRequested{false};
  std::uint32_t rate = 44100;
  std::atomic<std::uint64_t> heard{0};
  // A process that ends without freeing the engine must not die in
  // std::thread's destructor: stop the thread on the way out.
  ~SilentOutputState() {
    // No lock here: at process exit a killed thread may have left it held.
    // The thread sees the flag within one period.
    if (!thread.joinable()) return;
    stopRequested.store(true);
    thread.join();
  }
};

SilentOutputState gSilent;

constexpr auto kPeriod = std::chrono::milliseconds(5);

void Pull(std::uint64_t frames, std::int16_t* keep) {
  std::array<std::int16_t, 2 * 512> scratch{};
  while (frames > 0) {
    const auto n = static_cast<std::uint32_t>(frames < 512 ? frames : 512);
    EngineRender(keep ? keep : scratch.data(), n);
    if (keep) keep += 2 * static_cast<std::size_t>(n);
    frames -= n;
    gSilent.heard.fetch_add(n);
  }
}

void Run() {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t base = gSilent.heard.load();
  std::unique_lock<std::mutex> guard(gSilent.lock);
  while (!gSilent.stopRequested.load()) {
    gSilent.wake.wait_for(guard, kPeriod, [] { return gSilent.stopRequested.load(); });
    if (gSilent.stopRequested.load()) break;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::uint64_t due = base + static_cast<std::uint64_t>(elapsed.count()) * gSilent.rate / 1000000u;
    const std::uint64_t now = gSilent.heard.load();
    if (due > now) {
      guard.unlock();
      Pull(due - now, nullptr);
      guard.lock();
    }
  }
}

void StartThreadLocked() {
  gSilent.stopRequested.store(false);
  gSilent.thread = std::thread(Run);
}

void StopThread(std::unique_lock<std::mutex>& guard) {
  if (!gSilent.thread.joinable()) return;
  gSilent.stopRequested.store(true);
  gSilent.wake.notify_all();
  std::thread t = std::move(gSilent.thread);
  guard.unlock();
  t.join();
  guard.lock();
}

}  // namespace

void SilentOutputStart(std::uint32_t rate) {
  std::unique_lock<std::mutex> guard(gSilent.lock);
  StopThread(guard);
  gSilent.rate = rate;
  gSilent.open = true;
  gSilent.heard.store(0);
  if (!gSilent.manual) StartThreadLocked();
}

void SilentOutputStop() {
  std::unique_lock<std::mutex> guard(gSilent.lock);
  StopThread(guard);
  gSilent.open = false;
}

std::uint64_t SilentOutputHeardFrames() { return gSilent.heard.load(); }

void SilentOutputSetManual(bool manual) {
  std::unique_lock<std::mutex> guard(gSilent.lock);
  if (gSilent.manual == manual) return;
  gSilent.manual = manual;
  if (manual) {
    StopThread(guard);
  } else if (gSilent.open) {
    StartThreadLocked();
  }
}

void SilentOutputAdvance(std::uint32_t frames, std::int16_t* stereo16) {
  Pull(frames, stereo16);
}
