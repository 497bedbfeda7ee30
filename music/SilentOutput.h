// An output that plays nothing but keeps real time. It has no thread: the
// stream's position follows the clock, and whoever asks for it renders (and
// throws away) the frames that have come due since the last question, so the
// engine's record of rows stays as current as if a device had pulled them.
// In manual mode the clock stands still and the caller advances the stream.
#pragma once
#include <cstdint>

void SilentOutputStart(std::uint32_t rate);
void SilentOutputStop();
// Frames heard so far; renders the ones that came due since the last call.
std::uint64_t SilentOutputHeardFrames();
void SilentOutputSetManual(bool manual);
void SilentOutputAdvance(std::uint32_t frames, std::int16_t* stereo16);
