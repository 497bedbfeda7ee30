#include "music/Envelope.h"

#include <algorithm>

namespace engine {
namespace {

const EnvelopePoint& Point(const Envelope& e, int i) {
  return e.points[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(e.points.size()) - 1))];
}

// The step from point `to - 1` to point `to`; 0 where the points share a tick.
int StepTowards(const Envelope& e, int to) {
  const EnvelopePoint &a = Point(e, to - 1), &b = Point(e, to);
  if (b.tick <= a.tick) return 0;
  return (b.value - a.value) * kEnvelopeOne / (b.tick - a.tick);
}

}  // namespace

void RestartEnvelope(EnvelopeState& s) {
  s.counter = 0xFFFF;  // the first tick wraps it to 0: the first point
  s.point = 0;
  s.step = 0;
}

void TickEnvelope(const Envelope& e, EnvelopeState& s, bool sustained) {
  s.counter = (s.counter + 1) & 0xFFFF;
  if (s.point >= e.count || s.counter != Point(e, s.point).tick) {
    s.level += s.step;
  } else {
    s.level = Point(e, s.point).value * kEnvelopeOne;
    int next = s.point + 1;
    // A loop end jumps back, unless it is also a released sustain point: then
    // the envelope runs on out of the loop.
    if (e.loopEnabled && s.point == e.loopEnd &&
        (!e.sustainEnabled || s.point != e.sustain || sustained)) {
      next = e.loopStart + 1;
      s.counter = Point(e, e.loopStart).tick;
      s.level = Point(e, e.loopStart).value * kEnvelopeOne;
    }
    if (next >= e.count) {
      s.step = 0;
    } else if (e.sustainEnabled && sustained && next - 1 == e.sustain) {
      s.step = 0;  // held: the counter runs on, the point stays
    } else {
      s.point = next;
      s.step = StepTowards(e, next);
    }
  }
  s.level = std::clamp(s.level, 0, 64 * kEnvelopeOne);
}

void ReleaseEnvelope(const Envelope& e, EnvelopeState& s) {
  const int tick = Point(e, s.point).tick;
  if (s.counter >= tick) s.counter = tick - 1;
}

void SetEnvelopePosition(const Envelope& e, EnvelopeState& s, int tick) {
  s.counter = (tick - 1) & 0xFFFF;
  int p = 0;
  while (p < e.count && Point(e, p).tick < tick) ++p;
  s.point = p;
  if (p == 0 || p >= e.count) {
    s.step = 0;
    s.level = Point(e, std::min(p, e.count - 1)).value * kEnvelopeOne;
    return;
  }
  s.step = StepTowards(e, p);
  s.level = Point(e, p - 1).value * kEnvelopeOne + s.step * (tick - 1 - Point(e, p - 1).tick);
}

}  // namespace engine
