// Windows output: device -1 plays through waveOut, device -2 is the silent
// device. The heard position comes from the device's own clock
// (waveOutGetPosition), so it is exact however much is queued: the queue
// starts at 100 ms, and each time a busy machine lets the device run dry it
// grows by 50 ms, up to 300 ms, so that a machine that starved it once does
// not go on doing so.
//
// A device may stop for good under a running demo (a sound server that goes
// away, a headset unplugged), often without an error: its position just
// stands still. SoundClock notices that and carries the position on silently
// while this file closes the device and opens it again on its schedule.
// Everything that may block on a dead device (opening, resetting, closing)
// runs on the output's own thread, never on a thread that asks the position.
//
// Only calls that Windows XP has: a CRITICAL_SECTION, events and
// CreateThread, QueryPerformanceCounter.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <vector>

#include "music/Bassmod.h"
#include "music/DeviceClock.h"
#include "music/Engine.h"
#include "music/Output.h"
#include "music/SilentOutput.h"
#include "music/SoundClock.h"
#include "music/win/ThreadName.h"

namespace {

constexpr std::uint32_t kBufferMilliseconds = 25;  // refilled each 25 ms
constexpr int kFirstBufferCount = 4;               // 100 ms queued at the start
constexpr int kGrowthBuffers = 2;                  // 50 ms more after each underrun
constexpr int kMostBuffers = 12;                   // 300 ms at most
// The silence a reopened device plays first: the lost queue and the silent
// clock's batch.
constexpr int kLeadInBuffers = kMostBuffers + 2;
// Buffers come back through the event; the bound only guards against a
// device that never signals, and paces the readings that notice a stall.
constexpr DWORD kWaitMilliseconds = 4 * kBufferMilliseconds;
// Closing waits this long for the output's thread: one stuck in a dead
// device's driver is left to the process's end rather than hang the exit.
constexpr DWORD kJoinMilliseconds = 3000;

// One opening of the device with the buffers it was given. A stopped device
// may never give its buffers back, nor close; the next opening then uses the
// other slot, so no buffer is ever in two devices' hands.
struct DeviceSlot {
  HWAVEOUT handle = nullptr;
  HANDLE event = nullptr;  // signalled as buffers come back
  std::array<WAVEHDR, kMostBuffers> ring{};
  WAVEHDR leadIn{};
  std::array<std::vector<std::uint8_t>, kMostBuffers> data;
  std::vector<std::uint8_t> silence;
};

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~Locked() { LeaveCriticalSection(&section_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

struct WaveOutputState {
  bool silent = false;
  bool open = false;          // guarded by the lock
  HANDLE thread = nullptr;
  HANDLE stopEvent = nullptr;
  std::atomic<bool> stop{false};
  WAVEFORMATEX format{};
  std::array<DeviceSlot, 2> slots;
  // The slot that plays; only the output's thread changes it, under the lock.
  DeviceSlot* playing = nullptr;
  CRITICAL_SECTION lock;      // guards the clocks below, `playing` and `open`
  DeviceClock clock;          // the device's position counter, widened to 64 bits
  UINT clockUnit = TIME_SAMPLES;
  std::uint64_t base = 0;     // the stream frame at the device's position 0
  SoundClock soundClock;
  std::array<std::int16_t, 2 * 512> scratch{};  // the silent clock's rendering
  std::atomic<bool> failed{false};             // a device call reported an error
  std::atomic<std::uint64_t> completed{0};  // stream frames of the buffers the device gave back
  std::atomic<std::uint64_t> queued{0};     // stream frames handed to the device
  std::uint64_t pendingLeadIn = 0;          // counted as returned with the first buffer
  std::uint32_t frames = 0;  // per buffer
  bool mono = false, eightBit = false;
  int bufferCount = kFirstBufferCount;       // buffers in use; only the refill thread changes it
  int next = 0;                              // the ring buffer that comes back next
  std::atomic<std::uint32_t> underruns{0};   // times the device ran dry
  std::vector<std::int16_t> stereo;
  LARGE_INTEGER ticksPerSecond{};
  WaveOutputState() {
    InitializeCriticalSection(&lock);
    QueryPerformanceFrequency(&ticksPerSecond);
  }
  // A process that ends without freeing the engine must not leave the thread
  // rendering into an engine being torn down.
  ~WaveOutputState() {
    if (!thread) return;
    stop.store(true);
    SetEvent(stopEvent);
    WaitForSingleObject(thread, kJoinMilliseconds);
  }
};

WaveOutputState gWave;

std::uint64_t NowMicroseconds() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
  const auto perSecond = static_cast<std::uint64_t>(gWave.ticksPerSecond.QuadPart);
  return ticks / perSecond * 1000000u + ticks % perSecond * 1000000u / perSecond;
}

void Say(const char* text) {
  std::fprintf(stderr, "Pomelira/bLIX: %s\n", text);
  std::fflush(stderr);
}

void Fill(std::uint8_t* out) {
  EngineRender(gWave.stereo.data(), gWave.frames);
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

// The silent clock's rendering: the stream moves on, nothing is played.
void RenderAndDrop(std::uint64_t frames) {
  while (frames > 0) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, gWave.scratch.size() / 2));
    EngineRender(gWave.scratch.data(), n);
    frames -= n;
  }
}

void Write(WAVEHDR& h) {
  if (waveOutWrite(gWave.playing->handle, &h, sizeof h) != MMSYSERR_NOERROR) gWave.failed.store(true);
}

void Queue(int index) {
  const auto i = static_cast<std::size_t>(index);
  Fill(gWave.playing->data[i].data());
  WAVEHDR& h = gWave.playing->ring[i];
  h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  gWave.queued.fetch_add(gWave.frames);
  Write(h);
}

bool IsDone(int index) { return (gWave.playing->ring[static_cast<std::size_t>(index)].dwFlags & WHDR_DONE) != 0; }

bool AllDone() {
  for (int i = 0; i < gWave.bufferCount; ++i) {
    if (!IsDone(i)) return false;
  }
  return true;
}

void Completed(std::uint64_t frames) {
  gWave.completed.fetch_add(frames + gWave.pendingLeadIn);
  gWave.pendingLeadIn = 0;
}

// A fresh device: the silence that keeps it in step with the silent clock,
// then the ring.
void StartRing(std::uint64_t leadIn) {
  gWave.next = 0;
  if (leadIn > 0) {
    WAVEHDR& h = gWave.playing->leadIn;
    h.dwBufferLength = static_cast<DWORD>(leadIn * gWave.format.nBlockAlign);
    h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    Write(h);
  }
  gWave.pendingLeadIn = leadIn;
  for (int i = 0; i < gWave.bufferCount; ++i) Queue(i);
}

// Every buffer came back: the device has nothing left and is silent until the
// next one arrives. Queue more from now on, and start the ring afresh (with
// nothing in the device the order they were queued in no longer matters).
void RefillAfterUnderrun() {
  gWave.underruns.fetch_add(1);
  Completed(static_cast<std::uint64_t>(gWave.frames) * static_cast<std::uint32_t>(gWave.bufferCount));
  gWave.bufferCount = std::min(gWave.bufferCount + kGrowthBuffers, kMostBuffers);
  gWave.next = 0;
  for (int i = 0; i < gWave.bufferCount; ++i) Queue(i);
}

void Refill() {
  if (AllDone()) RefillAfterUnderrun();
  // Buffers come back in the order they were queued.
  while (!gWave.stop.load() && IsDone(gWave.next)) {
    Completed(gWave.frames);
    Queue(gWave.next);
    gWave.next = (gWave.next + 1) % gWave.bufferCount;
  }
}

// The device's position in its own count, widened. On an error it holds;
// the error is noted for the output's thread.
std::uint64_t DevicePlayedFramesLocked() {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (waveOutGetPosition(gWave.playing->handle, &time, sizeof time) != MMSYSERR_NOERROR) {
    gWave.failed.store(true);
    return 0;
  }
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
  return gWave.clockUnit == TIME_BYTES ? count / gWave.format.nBlockAlign : count;
}

// The one place the heard position is read from the playing device, in
// frames of the stream. The device is read under the lock, so two threads'
// readings reach the count in the order they were taken. Never behind the
// buffers the device has given back, never ahead of what it was given.
std::uint64_t WaveHeardFrames() {
#ifdef POMELIRA_PLANT_QUEUED_POSITION
  // A fault planted on purpose (a build switch, never in a release): the
  // position of what was queued, 75-100 ms ahead of what is heard.
  return gWave.queued.load();
#endif
  const std::uint64_t played = std::max(gWave.base + DevicePlayedFramesLocked(), gWave.completed.load());
  return std::min(played, gWave.queued.load());
}

std::uint64_t HeardLocked() {
  const std::uint64_t now = NowMicroseconds();
  if (!gWave.playing) return gWave.soundClock.SilentHeard(now, RenderAndDrop);
  return gWave.soundClock.Reading(now, WaveHeardFrames(), gWave.completed.load());
}

bool OpenDevice(DeviceSlot& slot) {
  ResetEvent(slot.event);
  if (waveOutOpen(&slot.handle, WAVE_MAPPER, &gWave.format, reinterpret_cast<DWORD_PTR>(slot.event), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    slot.handle = nullptr;
    return false;
  }
  for (int i = 0; i < kMostBuffers; ++i) {
    auto& bytes = slot.data[static_cast<std::size_t>(i)];
    WAVEHDR& h = slot.ring[static_cast<std::size_t>(i)];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(bytes.data());
    h.dwBufferLength = static_cast<DWORD>(bytes.size());
    waveOutPrepareHeader(slot.handle, &h, sizeof h);
  }
  slot.leadIn = WAVEHDR{};
  slot.leadIn.lpData = reinterpret_cast<LPSTR>(slot.silence.data());
  slot.leadIn.dwBufferLength = static_cast<DWORD>(slot.silence.size());
  waveOutPrepareHeader(slot.handle, &slot.leadIn, sizeof slot.leadIn);
  return true;
}

// A device that will not close keeps its slot, and is tried again later.
void CloseDevice(DeviceSlot& slot) {
  if (!slot.handle) return;
  waveOutReset(slot.handle);
  for (WAVEHDR& h : slot.ring) waveOutUnprepareHeader(slot.handle, &h, sizeof h);
  waveOutUnprepareHeader(slot.handle, &slot.leadIn, sizeof slot.leadIn);
  if (waveOutClose(slot.handle) == MMSYSERR_NOERROR) slot.handle = nullptr;
}

// The device stopped or failed: the silent clock goes on from what was heard.
void LoseDeviceLocked(std::uint64_t now) {
  gWave.soundClock.DeviceLost(now, gWave.queued.load());
  if (gWave.soundClock.LossIsNews()) Say("the sound device stopped playing; the music goes on silently until it is back");
  gWave.playing = nullptr;
}

void PlayStep() {
  const HANDLE wakers[2] = {gWave.stopEvent, gWave.playing->event};
  WaitForMultipleObjects(2, wakers, FALSE, kWaitMilliseconds);
  if (gWave.stop.load()) return;
  Refill();
  DeviceSlot* lost = nullptr;
  {
    Locked guard(gWave.lock);
    HeardLocked();
    const std::uint64_t now = NowMicroseconds();
    if (gWave.failed.load() || gWave.soundClock.Stalled(now)) {
      lost = gWave.playing;
      LoseDeviceLocked(now);
    } else if (gWave.soundClock.TakeReturn()) {
      Say("the sound device plays again");
    }
  }
  if (lost) CloseDevice(*lost);
}

DeviceSlot* FreeSlot() {
  for (DeviceSlot& slot : gWave.slots) {
    CloseDevice(slot);  // one left open by an earlier loss may close now
    if (!slot.handle) return &slot;
  }
  return nullptr;
}

void TryToReopen() {
  std::uint64_t wait = 0;
  {
    Locked guard(gWave.lock);
    wait = gWave.soundClock.UntilReopen(NowMicroseconds());
  }
  if (wait > 0) {
    WaitForSingleObject(gWave.stopEvent, static_cast<DWORD>(wait / 1000 + 1));
    return;
  }
  DeviceSlot* slot = FreeSlot();
  if (!slot || !OpenDevice(*slot)) {
    Locked guard(gWave.lock);
    gWave.soundClock.ReopenFailed(NowMicroseconds());
    return;
  }
  std::uint64_t leadIn = 0;
  {
    Locked guard(gWave.lock);
    const SoundClock::Handover handover = gWave.soundClock.DeviceBack(
        NowMicroseconds(), RenderAndDrop, static_cast<std::uint64_t>(kLeadInBuffers) * gWave.frames);
    gWave.base = handover.startFrame;
    gWave.completed.store(handover.startFrame);
    gWave.queued.store(handover.startFrame + handover.leadIn);
    gWave.clock.Restart(0);
    gWave.clockUnit = TIME_SAMPLES;
    gWave.failed.store(false);
    gWave.playing = slot;
    leadIn = handover.leadIn;
  }
  StartRing(leadIn);
}

DWORD WINAPI Run(LPVOID) {
  NameThisThread(L"demo sound");
  // A late refill is heard as a gap; the thread does little, so let it go first.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  StartRing(0);
  while (!gWave.stop.load()) {
    if (gWave.playing) {
      PlayStep();
    } else {
      TryToReopen();
    }
  }
  return 0;
}

void SetFormat(std::uint32_t rate, std::uint32_t flags) {
  gWave.mono = flags & kBassmodInitMono;
  gWave.eightBit = flags & kBassmodInit8Bits;
  WAVEFORMATEX& format = gWave.format;
  format = WAVEFORMATEX{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(gWave.mono ? 1 : 2);
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = static_cast<WORD>(gWave.eightBit ? 8 : 16);
  format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  gWave.frames = rate * kBufferMilliseconds / 1000;
}

// All the buffers the queue may grow to, for both slots, now: none is
// allocated while it plays.
void AllocateBuffers() {
  const std::size_t bytes = static_cast<std::size_t>(gWave.frames) * gWave.format.nBlockAlign;
  const std::uint8_t quiet = gWave.eightBit ? 128 : 0;
  gWave.stereo.assign(2 * static_cast<std::size_t>(gWave.frames), 0);
  for (DeviceSlot& slot : gWave.slots) {
    for (auto& data : slot.data) data.assign(bytes, quiet);
    slot.silence.assign(bytes * kLeadInBuffers, quiet);
  }
}

bool CreateEvents() {
  gWave.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (DeviceSlot& slot : gWave.slots) slot.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return gWave.stopEvent && gWave.slots[0].event && gWave.slots[1].event;
}

void CloseEvents() {
  for (HANDLE* event : {&gWave.stopEvent, &gWave.slots[0].event, &gWave.slots[1].event}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
}

bool OpenWaveOut(std::uint32_t rate, std::uint32_t flags) {
  SetFormat(rate, flags);
  AllocateBuffers();
  if (!CreateEvents() || !OpenDevice(gWave.slots[0])) {
    CloseEvents();
    return false;
  }
  gWave.completed.store(0);
  gWave.queued.store(0);
  gWave.base = 0;
  gWave.bufferCount = kFirstBufferCount;
  gWave.underruns.store(0);
  gWave.failed.store(false);
  gWave.clock.Restart(0);
  gWave.clockUnit = TIME_SAMPLES;
  gWave.stop.store(false);
  {
    Locked guard(gWave.lock);
    gWave.soundClock.Start(rate, NowMicroseconds());
    gWave.playing = &gWave.slots[0];
    gWave.open = true;
  }
  gWave.thread = CreateThread(nullptr, 0, Run, nullptr, 0, nullptr);
  if (!gWave.thread) {
    CloseDevice(gWave.slots[0]);
    CloseEvents();
    Locked guard(gWave.lock);
    gWave.open = false;
    gWave.playing = nullptr;
    return false;
  }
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
  if (!gWave.thread) return;
  {
    Locked guard(gWave.lock);
    gWave.open = false;
  }
  gWave.stop.store(true);
  SetEvent(gWave.stopEvent);
  const bool ended = WaitForSingleObject(gWave.thread, kJoinMilliseconds) == WAIT_OBJECT_0;
  CloseHandle(gWave.thread);
  gWave.thread = nullptr;
  SayUnderruns();
  if (!ended) {
    // Its device and events stay as they are: the thread may still use them.
    Say("the sound device did not answer; it is left as it is");
    return;
  }
  for (DeviceSlot& slot : gWave.slots) CloseDevice(slot);
  CloseEvents();
  gWave.playing = nullptr;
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
  Locked guard(gWave.lock);
  return gWave.open ? HeardLocked() : 0;
}
