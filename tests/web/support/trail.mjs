// The position the pictures follow is the one being heard: behind what the
// engine has rendered by what is scheduled ahead of the clock plus the
// output's latency, as the page reports them in one look.
import assert from 'node:assert/strict';

const kToleranceSeconds = 0.005;   // a few audio render quanta

// Before the first chunk is heard, and across a dry spell of the schedule,
// there is a gap in which nothing is heard: a spell counted since the look
// before (`underrunsBefore`), or one the pump has not come round to yet (the
// clock past the end of the schedule). Such a look says nothing.
export function saysWhereHeard(sound, underrunsBefore) {
  return sound.heardFrames > 0 && sound.underruns === underrunsBefore && sound.lead >= 0;
}

export function checkHeardTrail(sound, what = 'heard') {
  const seconds = (sound.renderedFrames - sound.heardFrames) / sound.rate;
  assert.ok(Math.abs(seconds - (sound.lead + sound.latency)) < kToleranceSeconds,
    `${what} ${seconds.toFixed(3)} s behind the rendered frames, ` +
    `with ${sound.lead.toFixed(3)} s scheduled ahead and ${sound.latency.toFixed(3)} s latency (${sound.clock}'s clock)`);
}
