// The seam between the engine and the platform's sound output. The output
// pulls frames with EngineRender and tells how far playback has come.
#pragma once
#include <cstdint>

// Opens `device` (-1 default output, -2 silent) at `rate` with the init flags
// (8-bit, mono). False when the device refuses; nothing is left open then.
bool OutputOpen(int device, std::uint32_t rate, std::uint32_t flags);
void OutputClose();
// Frames of the engine's output stream that have been heard so far. An output
// that renders on demand (the silent device) first renders what has come due,
// so the engine's state is current when this returns.
std::uint64_t OutputHeardFrames();
