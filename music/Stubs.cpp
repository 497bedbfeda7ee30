// Placeholder engine until the XM player lands: silent, position all ones.
#include "music/Bassmod.h"

std::uint32_t BASSMOD_GetVersion() { return kBassmodVersion; }
int BASSMOD_Init(int, std::uint32_t, std::uint32_t) { return 1; }
int BASSMOD_MusicLoad(int, const void*, std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
int BASSMOD_MusicSetPositionScaler(std::uint32_t) { return 1; }
int BASSMOD_MusicSetPanSep(std::uint32_t) { return 1; }
std::uint32_t BASSMOD_GetVolume() { return 100; }
int BASSMOD_SetVolume(std::uint32_t) { return 1; }
int BASSMOD_MusicPlayEx(std::uint32_t, int, int) { return 1; }
std::uint32_t BASSMOD_MusicGetPosition() { return 0xFFFFFFFFu; }
int BASSMOD_MusicStop() { return 1; }
void BASSMOD_MusicFree() {}
void BASSMOD_Free() {}
