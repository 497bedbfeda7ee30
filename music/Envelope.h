// An instrument envelope as the tracker runs it: a tick counter that walks
// from point to point and a level that moves by a fixed step between them.
// The counter runs ahead of the level, so the quirks of sustain, loops and
// key-off fall out of the same few rules the tracker applies.
#pragma once
#include <cstdint>

#include "music/XmModule.h"

namespace engine {

struct EnvelopeState {
  int counter = 0;   // ticks since the start, 16 bits as in the tracker
  int point = 0;     // the point the level is heading for
  int level = 0;     // in 1/256 steps; may run past 64 after effect L
  int step = 0;      // per tick, towards `point`
  int output = 0;    // what the voice gets: 0..64 in 1/256 steps
};

// Level values are 1/256 of an envelope unit.
inline constexpr int kEnvelopeOne = 256;

// Back to the start: the next tick reads the first point.
void RestartEnvelope(EnvelopeState& s);
// One tick: moves the counter, then the level. `sustained` holds the level at
// the sustain point while the key is down.
void TickEnvelope(const Envelope& e, EnvelopeState& s, bool sustained);
// Key-off: a counter that has reached its point goes back one tick, so the
// next tick reads that point again and heads on past the sustain.
void ReleaseEnvelope(const Envelope& e, EnvelopeState& s);
// Effect L: the counter goes to `tick`, the level to where the line between
// its two points has it (falling lines fall, as the tracker's render shows);
// exactly on a point, the level is left as it was.
void SetEnvelopePosition(const Envelope& e, EnvelopeState& s, int tick);

}  // namespace engine
