// Small modules for the engine tests, each built to show one behaviour.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/xm/XmWriter.h"

namespace testmod {

// One channel per `channels`, `rows` rows, order list {0}; speed and tempo as given.
inline xm::Module Blank(int channels = 2, int rows = 8, int speed = 6, int tempo = 125) {
  xm::Module m;
  m.name = "test";
  m.channels = static_cast<uint16_t>(channels);
  m.speed = static_cast<uint16_t>(speed);
  m.tempo = static_cast<uint16_t>(tempo);
  m.orders = {0};
  m.patterns.push_back(xm::Pattern::Empty(static_cast<uint16_t>(rows), static_cast<uint16_t>(channels)));
  return m;
}

// A looped square wave instrument: full volume, every note plays sample 0.
inline xm::Instrument SquareInstrument(bool sixteenBit = false) {
  xm::Instrument in;
  in.keymap.fill(0);
  xm::Sample& s = in.samples.emplace_back();
  const int16_t high = sixteenBit ? 20000 : 100;
  for (int i = 0; i < 32; ++i) s.frames.push_back(static_cast<int16_t>(i < 16 ? high : -high));
  s.sixteenBit = sixteenBit;
  s.loop = xm::LoopType::Forward;
  s.loopLength = 32;
  return in;
}

// A single click: a few frames of full level, then silence, no loop. Used to
// find row starts in rendered audio.
inline xm::Instrument ClickInstrument() {
  xm::Instrument in;
  in.keymap.fill(0);
  xm::Sample& s = in.samples.emplace_back();
  s.frames.assign(64, 0);
  for (int i = 0; i < 8; ++i) s.frames[static_cast<size_t>(i)] = 120;
  return in;
}

inline std::vector<uint8_t> Bytes(const xm::Module& m) { return xm::WriteModule(m); }

}  // namespace testmod
