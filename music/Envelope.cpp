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
  // Past full level the tracker reads its 16-bit value as silence, or as full
  // past twice that, and stops the line.
  s.output = s.level;
  if (s.level > 64 * kEnvelopeOne) {
    s.output = s.level > 128 * kEnvelopeOne ? 64 * kEnvelopeOne : 0;
    s.step = 0;
  }
  s.output = std::max(s.output, 0);
}

void ReleaseEnvelope(const Envelope& e, EnvelopeState& s) {
  const int tick = Point(e, s.point).tick;
  if (s.counter >= tick) s.counter = tick - 1;
}

// Effect L: the counter goes to `tick` and the level to where the line
// through it stands then, so the next tick goes on from there. The search
// for the line starts at the second point: a tick before the first point
// reads the first line backwards.
void SetEnvelopePosition(const Envelope& e, EnvelopeState& s, int tick) {
  s.counter = (tick - 1) & 0xFFFF;
  const int last = std::max(e.count - 1, 0);
  int next = 1;  // the first point past `tick`
  while (next <= last && tick >= Point(e, next).tick) ++next;
  const auto holdAt = [&](int point) {
    s.point = point;
    s.step = 0;
    s.level = Point(e, point).value * kEnvelopeOne;
  };
  if (next > last) return holdAt(last);
  const EnvelopePoint &from = Point(e, next - 1), &to = Point(e, next);
  if (tick == from.tick) {
    s.point = next - 1;  // its value comes with the next tick
  } else if (to.tick <= from.tick) {
    holdAt(0);  // two first points on one tick: no line to be on
  } else {
    s.point = next;
    s.step = StepTowards(e, next);
    s.level = s.step * (tick - from.tick - 1) + from.value * kEnvelopeOne;
  }
}

}  // namespace engine
