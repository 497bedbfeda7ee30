// On the host there is no sound card: devices -1 and -2 both render into memory.
#pragma once
#include <cstdint>

// Real-time mode (the default) advances the output in real time on a background thread, like the silent device.
// Manual mode: nothing advances by itself; the caller drives the output.
void HostOutputSetManual(bool manual);
// Advance the output by `frames` sample frames at the Init rate: mix them and, when stereo16 is not null, write
// frames * 2 interleaved int16 samples there. Positions reported afterwards are those of the last frame advanced.
void HostOutputAdvance(std::uint32_t frames, std::int16_t* stereo16);
