// Stand-in for the engine's host output control until the engine lands:
// same calls, silence. Removed when music/host/HostOutput.h exists.
#pragma once
#include <cstdint>

void HostOutputSetManual(bool manual);
void HostOutputAdvance(std::uint32_t frames, std::int16_t* stereo16);
