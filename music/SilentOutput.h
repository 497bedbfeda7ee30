// An output that plays nothing but keeps real time. It has no thread: the
// stream's position follows the clock, and whoever asks for it and finds the
// rendering behind renders (and throws away) a batch reaching a little past
// the present, so the engine's record of rows stays as current as if a device
// had pulled the frames.
// In manual mode the clock stands still and the caller advances the stream.
#pragma once
#include <cstdint>

void SilentOutputStart(std::uint32_t rate);
void SilentOutputStop();
// Frames heard so far by the clock; renders ahead when the rendering is behind.
std::uint64_t SilentOutputHeardFrames();
void SilentOutputSetManual(bool manual);
void SilentOutputAdvance(std::uint32_t frames, std::int16_t* stereo16);
