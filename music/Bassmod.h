// The music engine's calls. One module, one output device, no handles;
// every call is safe from any thread.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kBassmodVersion = 0x00070000;
inline constexpr int kBassmodDefaultDevice = -1;
inline constexpr int kBassmodSilentDevice = -2;
inline constexpr std::uint32_t kBassmodInit8Bits = 1;
inline constexpr std::uint32_t kBassmodInitMono = 2;
inline constexpr int kBassmodKeepFlags = -1;

// EnginePosition: order in the low 16 bits, row in the high 16 bits.
std::uint32_t BASSMOD_GetVersion();
int BASSMOD_Init(int device, std::uint32_t rate, std::uint32_t flags);
int BASSMOD_MusicLoad(int mem, const void* file, std::uint32_t offset, std::uint32_t length, std::uint32_t flags);
int BASSMOD_MusicSetPositionScaler(std::uint32_t scale);
int BASSMOD_MusicSetPanSep(std::uint32_t pan);
std::uint32_t BASSMOD_GetVolume();
int BASSMOD_SetVolume(std::uint32_t volume);
int BASSMOD_MusicPlayEx(std::uint32_t position, int flags, int reset);
std::uint32_t BASSMOD_MusicGetPosition();
int BASSMOD_MusicStop();
void BASSMOD_MusicFree();
void BASSMOD_Free();
