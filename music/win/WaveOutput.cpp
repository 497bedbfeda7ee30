// Windows output: device -1 plays through waveOut, device -2 is the silent
// device. The heard position comes from the device's own clock
// (waveOutGetPosition), so it is exact however much is queued: the queue
// starts at 100 ms, and each time a busy machine lets the device run dry it
// grows by 50 ms, up to 300 ms, so that a machine that starved it once does
// not go on doing so.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "music/Bassmod.h"
#include "music/DeviceClock.h"
#include "music/Engine.h"
#include "music/Output.h"
#include "music/SilentOutput.h"
#include "music/win/ThreadName.h"

namespace {

constexpr std::uint32_t kBufferMilliseconds = 25;  // refilled each 25 ms
constexpr int kFirstBufferCount = 4;               // 100 ms queued at the start
constexpr int kGrowthBuffers = 2;                  // 50 ms more after each underrun
constexpr int kMostBuffers = 12;                   // 300 ms at most
// Buffers come back through the event; the bound only guards against a
// device that never signals.
constexpr DWORD kWaitMilliseconds = 4 * kBufferMilliseconds;

struct WaveOutputState {
  bool silent = false;
  HWAVEOUT device = nullptr;
  HANDLE event = nullptr;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> completed{0};  // frames of the buffers the device gave back
  std::atomic<std::uint64_t> queued{0};     // frames handed to the device
  std::mutex clockLock;                     // guards the two below and the device's position
  DeviceClock clock;                        // the device's position counter, widened to 64 bits
  UINT clockUnit = TIME_SAMPLES;
  std::uint32_t frames = 0;  // per buffer
  std::uint32_t blockAlign = 4;
  bool mono = false, eightBit = false;
  int bufferCount = kFirstBufferCount;       // buffers in use; only the refill thread changes it
  std::atomic<std::uint32_t> underruns{0};   // times the device ran dry
  std::array<WAVEHDR, kMostBuffers> headers{};
  std::array<std::vector<std::uint8_t>, kMostBuffers> data;
  std::vector<std::int16_t> stereo;
  // A process that ends without freeing the engine must not die in
  // std::thread's destructor.
  ~WaveOutputState() {
    if (!thread.joinable()) return;
    stop.store(true);
    if (event) SetEvent(event);
    thread.join();
  }
};

WaveOutputState gWave;

void Fill(int index) {
  EngineRender(gWave.stereo.data(), gWave.frames);
  std::uint8_t* out = gWave.data[static_cast<std::size_t>(index)].data();
  for (std::uint32_t f = 0; f < gWave.frames; ++f) {
    const int left = gWave.stereo[2 * f], right = gWave.stereo[2 * f + 1];
    const int channelsOut = gWave.mono ? 1 : 2;
    const int values[2] = {gWave.mono ? (left + right) / 2 : left, right};
    for (int c = 0; c < channelsOut; ++c) {
      if (gWave.eightBit) {
        *out++ = static_cast<std::uint8_t>((values[c] >> 8) + 128);
      } else {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(values[c]));
        *out++ = static_cast<std::uint8_t>(v & 0xFF);
        *out++ = static_cast<std::uint8_t>(v >> 8);
      }
    }
  }
}

void Queue(int index) {
  Fill(index);
  WAVEHDR& h = gWave.headers[static_cast<std::size_t>(index)];
  h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  gWave.queued.fetch_add(gWave.frames);
  waveOutWrite(gWave.device, &h, sizeof h);
}

bool IsDone(int index) { return (gWave.headers[static_cast<std::size_t>(index)].dwFlags & WHDR_DONE) != 0; }

bool AllDone() {
  for (int i = 0; i < gWave.bufferCount; ++i) {
    if (!IsDone(i)) return false;
  }
  return true;
}

// Every buffer came back: the device has nothing left and is silent until the
// next one arrives. Queue more from now on, and start the ring afresh (with
// nothing in the device the order they were queued in no longer matters).
int RefillAfterUnderrun() {
  gWave.underruns.fetch_add(1);
  gWave.completed.fetch_add(static_cast<std::uint64_t>(gWave.frames) * static_cast<std::uint32_t>(gWave.bufferCount));
  gWave.bufferCount = std::min(gWave.bufferCount + kGrowthBuffers, kMostBuffers);
  for (int i = 0; i < gWave.bufferCount; ++i) Queue(i);
  return 0;
}

void Run() {
  NameThisThread(L"demo sound");
  // A late refill is heard as a gap; the thread does little, so let it go first.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  for (int i = 0; i < gWave.bufferCount; ++i) Queue(i);
  int next = 0;
  while (!gWave.stop.load()) {
    WaitForSingleObject(gWave.event, kWaitMilliseconds);
    if (!gWave.stop.load() && AllDone()) next = RefillAfterUnderrun();
    // Buffers come back in the order they were queued.
    while (!gWave.stop.load() && IsDone(next)) {
      gWave.completed.fetch_add(gWave.frames);
      Queue(next);
      next = (next + 1) % gWave.bufferCount;
    }
  }
}

bool OpenWaveOut(std::uint32_t rate, std::uint32_t flags) {
  gWave.mono = flags & kBassmodInitMono;
  gWave.eightBit = flags & kBassmodInit8Bits;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(gWave.mono ? 1 : 2);
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = static_cast<WORD>(gWave.eightBit ? 8 : 16);
  format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  gWave.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!gWave.event) return false;
  if (waveOutOpen(&gWave.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(gWave.event), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    CloseHandle(gWave.event);
    gWave.event = nullptr;
    gWave.device = nullptr;
    return false;
  }
  gWave.blockAlign = format.nBlockAlign;
  gWave.frames = rate * kBufferMilliseconds / 1000;
  gWave.stereo.assign(2 * static_cast<std::size_t>(gWave.frames), 0);
  // All the buffers the queue may grow to, now: none is allocated while it plays.
  for (int i = 0; i < kMostBuffers; ++i) {
    auto& bytes = gWave.data[static_cast<std::size_t>(i)];
    bytes.assign(static_cast<std::size_t>(gWave.frames) * format.nBlockAlign, 0);
    WAVEHDR& h = gWave.headers[static_cast<std::size_t>(i)];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(bytes.data());
    h.dwBufferLength = static_cast<DWORD>(bytes.size());
    waveOutPrepareHeader(gWave.device, &h, sizeof h);
  }
  gWave.completed.store(0);
  gWave.queued.store(0);
  gWave.bufferCount = kFirstBufferCount;
  gWave.underruns.store(0);
  gWave.clock.Restart(0);
  gWave.clockUnit = TIME_SAMPLES;
  gWave.stop.store(false);
  gWave.thread = std::thread(Run);
  return true;
}

// Gaps are what a listener notices first on a busy machine: say how many the
// device had and how far the queue grew.
void SayUnderruns() {
  const std::uint32_t underruns = gWave.underruns.load();
  if (underruns == 0) return;
  std::fprintf(stderr, "Pomelira/bLIX: the sound device ran dry %u times; the queue grew to %u ms\n",
               static_cast<unsigned>(underruns),
               static_cast<unsigned>(static_cast<std::uint32_t>(gWave.bufferCount) * kBufferMilliseconds));
  std::fflush(stderr);
}

void CloseWaveOut() {
  if (!gWave.device) return;
  gWave.stop.store(true);
  SetEvent(gWave.event);
  if (gWave.thread.joinable()) gWave.thread.join();
  SayUnderruns();
  waveOutReset(gWave.device);
  for (WAVEHDR& h : gWave.headers) waveOutUnprepareHeader(gWave.device, &h, sizeof h);
  waveOutClose(gWave.device);
  CloseHandle(gWave.event);
  gWave.device = nullptr;
  gWave.event = nullptr;
}

// The one place the heard position moves on. The device is read under the
// lock, so two threads' readings reach the count in the order they were taken.
std::uint64_t DevicePlayedFramesLocked() {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (waveOutGetPosition(gWave.device, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
  std::uint32_t raw = 0;
  if (time.wType == TIME_SAMPLES) {
    raw = time.u.sample;
  } else if (time.wType == TIME_BYTES) {
    raw = time.u.cb;
  } else {
    return 0;  // a unit that says nothing about frames: the returned buffers tell
  }
  if (time.wType != gWave.clockUnit) {  // a device that answers in bytes does so from the start
    gWave.clockUnit = time.wType;
    gWave.clock.Restart(raw);
  }
  const std::uint64_t count = gWave.clock.Advance(raw);
  return gWave.clockUnit == TIME_BYTES ? count / gWave.blockAlign : count;
}

// Never behind the buffers the device has given back, never ahead of what it
// was given.
std::uint64_t WaveHeardFrames() {
#ifdef POMELIRA_PLANT_QUEUED_POSITION
  // A fault planted on purpose (a build switch, never in a release): the
  // position of what was queued, 75-100 ms ahead of what is heard.
  return gWave.queued.load();
#endif
  std::lock_guard<std::mutex> guard(gWave.clockLock);
  const std::uint64_t played = std::max(DevicePlayedFramesLocked(), gWave.completed.load());
  return std::min(played, gWave.queued.load());
}

}  // namespace

bool OutputOpen(int device, std::uint32_t rate, std::uint32_t flags) {
  if (device == kBassmodSilentDevice) {
    gWave.silent = true;
    SilentOutputStart(rate);
    return true;
  }
  gWave.silent = false;
  return OpenWaveOut(rate, flags);
}

void OutputClose() {
  if (gWave.silent) {
    SilentOutputStop();
    gWave.silent = false;
  } else {
    CloseWaveOut();
  }
}

std::uint64_t OutputHeardFrames() {
  if (gWave.silent) return SilentOutputHeardFrames();
  return gWave.device ? WaveHeardFrames() : 0;
}
