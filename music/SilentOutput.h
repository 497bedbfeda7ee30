// An output that plays nothing but keeps real time: a background thread pulls
// the frames that are due every few milliseconds and throws them away.
// In manual mode nothing runs by itself and the caller advances the stream.
#pragma once
#include <cstdint>

void SilentOutputStart(std::uint32_t rate);
void SilentOutputStop();
std::uint64_t SilentOutputHeardFrames();
void SilentOutputSetManual(bool manual);
void SilentOutputAdvance(std::uint32_t frames, std::int16_t* stereo16);
