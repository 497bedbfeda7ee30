// The engine calls: argument checks, then the engine state and the output.
#include "music/Bassmod.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <vector>

#include "music/Engine.h"
#include "music/Output.h"

namespace {

// Serialises opening and closing the output; never held while rendering.
std::mutex gDeviceLock;

constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 192000;
// With no length given, the module's own headers say where it ends.
constexpr std::size_t kUnboundedLength = 0x7FFFFFFF;

bool ReadFile(const char* path, std::uint32_t offset, std::uint32_t length, std::vector<std::uint8_t>& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::vector<std::uint8_t> all;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.insert(all.end(), buffer, buffer + n);
  std::fclose(f);
  if (offset > all.size()) return false;
  const std::size_t available = all.size() - offset;
  const std::size_t take = length == 0 ? available : std::min<std::size_t>(length, available);
  out.assign(all.begin() + offset, all.begin() + static_cast<std::ptrdiff_t>(offset + take));
  return true;
}

}  // namespace

std::uint32_t BASSMOD_GetVersion() { return kBassmodVersion; }

int BASSMOD_Init(int device, std::uint32_t rate, std::uint32_t flags) {
  std::lock_guard<std::mutex> guard(gDeviceLock);
  if (EngineIsInitialised()) return 0;
  if (device != kBassmodDefaultDevice && device != kBassmodSilentDevice) return 0;
  if (rate < kMinRate || rate > kMaxRate) return 0;
  if (flags & ~(kBassmodInit8Bits | kBassmodInitMono)) return 0;
  EngineMarkInitialised(EngineSettings{rate});
  if (!OutputOpen(device, rate, flags)) {
    EngineReset();
    return 0;
  }
  return 1;
}

int BASSMOD_MusicLoad(int mem, const void* file, std::uint32_t offset, std::uint32_t length, std::uint32_t) {
  if (!EngineIsInitialised() || file == nullptr) return 0;
  if (!mem) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(static_cast<const char*>(file), offset, length, bytes)) return 0;
    return EngineLoad(bytes.data(), bytes.size()) ? 1 : 0;
  }
  const auto* data = static_cast<const std::uint8_t*>(file) + offset;
  return EngineLoad(data, length ? length : kUnboundedLength) ? 1 : 0;
}

int BASSMOD_MusicSetPositionScaler(std::uint32_t scale) {
  return EngineIsInitialised() && EngineSetScaler(scale) ? 1 : 0;
}

int BASSMOD_MusicSetPanSep(std::uint32_t pan) {
  return EngineIsInitialised() && EngineSetPanSeparation(pan) ? 1 : 0;
}

std::uint32_t BASSMOD_GetVolume() { return EngineIsInitialised() ? EngineVolume() : 0xFFFFFFFFu; }

int BASSMOD_SetVolume(std::uint32_t volume) {
  return EngineIsInitialised() && EngineSetVolume(volume) ? 1 : 0;
}

int BASSMOD_MusicPlayEx(std::uint32_t position, int flags, int reset) {
  if (!EngineIsInitialised()) return 0;
  // An output that renders on demand may be behind the clock; bring it up to
  // now first, or the song would start in the past and jump ahead.
  OutputHeardFrames();
  return EnginePlay(position, flags, reset != 0) ? 1 : 0;
}

std::uint32_t BASSMOD_MusicGetPosition() {
  if (!EngineIsInitialised()) return 0xFFFFFFFFu;
  return EngineHeardPosition(OutputHeardFrames());
}

int BASSMOD_MusicStop() {
  return EngineIsInitialised() && EngineStop(OutputHeardFrames()) ? 1 : 0;
}

void BASSMOD_MusicFree() { EngineUnload(); }

void BASSMOD_Free() {
  std::lock_guard<std::mutex> guard(gDeviceLock);
  OutputClose();
  EngineReset();
}
