#include "music/host/HostOutput.h"

#include "music/Output.h"
#include "music/SilentOutput.h"

bool OutputOpen(int, std::uint32_t rate, std::uint32_t) {
  SilentOutputStart(rate);
  return true;
}

void OutputClose() { SilentOutputStop(); }

std::uint64_t OutputHeardFrames() { return SilentOutputHeardFrames(); }

void HostOutputSetManual(bool manual) { SilentOutputSetManual(manual); }

void HostOutputAdvance(std::uint32_t frames, std::int16_t* stereo16) { SilentOutputAdvance(frames, stereo16); }
