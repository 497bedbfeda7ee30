// Windows output: device -1 plays through waveOut, device -2 is the silent
// device. A short queue of small buffers keeps the heard position within a
// few tens of milliseconds of what the mixer has rendered.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "music/Bassmod.h"
#include "music/Engine.h"
#include "music/Output.h"
#include "music/SilentOutput.h"

namespace {

constexpr int kBufferCount = 5;
constexpr std::uint32_t kBufferMilliseconds = 10;  // 5 x 10 ms queued at most

struct WaveOutputState {
  bool silent = false;
  HWAVEOUT device = nullptr;
  HANDLE event = nullptr;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> heard{0};
  std::uint32_t frames = 0;  // per buffer
  bool mono = false, eightBit = false;
  std::array<WAVEHDR, kBufferCount> headers{};
  std::array<std::vector<std::uint8_t>, kBufferCount> data;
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
  waveOutWrite(gWave.device, &h, sizeof h);
}

void Run() {
  // A late refill is heard as a gap; the thread does little, so let it go first.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  for (int i = 0; i < kBufferCount; ++i) Queue(i);
  int next = 0;
  while (!gWave.stop.load()) {
    WaitForSingleObject(gWave.event, 20);
    // Buffers come back in the order they were queued.
    while (!gWave.stop.load() && (gWave.headers[static_cast<std::size_t>(next)].dwFlags & WHDR_DONE)) {
      gWave.heard.fetch_add(gWave.frames);
      Queue(next);
      next = (next + 1) % kBufferCount;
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
  gWave.frames = rate * kBufferMilliseconds / 1000;
  gWave.stereo.assign(2 * static_cast<std::size_t>(gWave.frames), 0);
  for (int i = 0; i < kBufferCount; ++i) {
    auto& bytes = gWave.data[static_cast<std::size_t>(i)];
    bytes.assign(static_cast<std::size_t>(gWave.frames) * format.nBlockAlign, 0);
    WAVEHDR& h = gWave.headers[static_cast<std::size_t>(i)];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(bytes.data());
    h.dwBufferLength = static_cast<DWORD>(bytes.size());
    waveOutPrepareHeader(gWave.device, &h, sizeof h);
  }
  gWave.heard.store(0);
  gWave.stop.store(false);
  gWave.thread = std::thread(Run);
  return true;
}

void CloseWaveOut() {
  if (!gWave.device) return;
  gWave.stop.store(true);
  SetEvent(gWave.event);
  if (gWave.thread.joinable()) gWave.thread.join();
  waveOutReset(gWave.device);
  for (WAVEHDR& h : gWave.headers) waveOutUnprepareHeader(gWave.device, &h, sizeof h);
  waveOutClose(gWave.device);
  CloseHandle(gWave.event);
  gWave.device = nullptr;
  gWave.event = nullptr;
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

std::uint64_t OutputHeardFrames() { return gWave.silent ? SilentOutputHeardFrames() : gWave.heard.load(); }
