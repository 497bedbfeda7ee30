// Sound that does not start: the page's AudioContext is held back, either
// suspended (as a browser without an output device, or one that blocks the
// start, holds it) or saying "running" while its clock stands still. The
// demo must go on in step on the page's clock, silently, say that sound
// could not start and offer to try again; once the context runs, the music
// joins at the demo's place and the cues stay in step with it. What is
// heard is listened to at the sound output.
import assert from 'node:assert/strict';
import { withPage, start, pause } from './support/page.mjs';
import { saysWhereHeard, checkHeardTrail } from './support/trail.mjs';

const kWorstLagMs = 500;
const kSilent = 0.001;
const kAudible = 0.01;
// A song position (row in the high word, order in the low) as one ordered number.
const place = (position) => (position & 0xffff) * 65536 + (position >>> 16);

// Run in the page before its scripts: every AudioContext is suspended at
// once and asking it to resume does nothing until the test lets go. Counts
// the sounds the page starts on a context while it is held.
function holdSound() {
  const Real = window.AudioContext;
  const held = [];
  let released = false;
  window.soundsStartedWhileHeld = 0;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      held.push(this);
      this.suspend();
    }
    resume() {
      return released ? super.resume() : Promise.resolve();
    }
  };
  const realStart = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    if (!released) ++window.soundsStartedWhileHeld;
    return realStart.apply(this, args);
  };
  window.releaseSound = () => {
    released = true;
    for (const context of held) if (context.state !== 'closed') Real.prototype.resume.call(context);
  };
}

// Run in the page before its scripts: every AudioContext runs, but its clock
// reads the same time until the test lets go.
function freezeClock() {
  const clock = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime');
  const frozenAt = new WeakMap();
  let frozen = true;
  Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
    configurable: true,
    get() {
      const time = clock.get.call(this);
      if (!frozen) return time;
      if (!frozenAt.has(this)) frozenAt.set(this, time);
      return frozenAt.get(this);
    },
  });
  window.releaseSound = () => { frozen = false; };
}

// The demo goes on while sound is held back, and the page says so.
async function checkGoesOnWithout(session) {
  await start(session, { music: true });
  await session.page.waitForSelector('#no-sound', { visible: true, timeout: 5000 });
  const early = await session.until((r) => r.cuesShown >= 3, 60000, 'cues without sound');
  await session.until((r) => place(r.songPosition) > place(early.songPosition), 5000, 'the song to move on the page\'s clock');
  assert.equal((await session.read()).cuesBeforeMusic, 0, 'no cue before the music reached it');
  const sound = await session.sound();
  assert.equal(sound.clock, 'page', 'the page\'s clock stands in');
}

// Every few milliseconds, what the page says of its sound, until stopped.
function recordLooks() {
  window.looks = [pomelira.sound()];
  const timer = setInterval(() => window.looks.push(pomelira.sound()), 4);
  window.stopLooks = () => clearInterval(timer);
}

// The frame heard trails the rendered frames by the schedule and the latency
// in every look across the switch from the page's clock to the audio clock:
// the audio clock's latency must not hold the frame heard back.
function checkTrailsAcrossJoin(looks) {
  assert.ok(looks.some((look) => look.clock === 'page') && looks.some((look) => look.clock === 'audio'),
    'the looks span the join');
  looks.forEach((look, i) => {
    if (i > 0 && saysWhereHeard(look, looks[i - 1].underruns)) checkHeardTrail(look, `across the join, look ${i}: heard`);
  });
}

// Once the context runs, the sound joins at the demo's place and the cues
// stay in step with it.
async function checkJoins(session) {
  const before = await session.read();
  await session.page.evaluate(recordLooks);
  await session.page.evaluate(() => window.releaseSound());
  await session.page.waitForSelector('#no-sound', { hidden: true, timeout: 5000 });
  assert.ok(await session.loudestOver(2000) > kAudible, 'sound once the context runs');
  checkTrailsAcrossJoin(await session.page.evaluate(() => { window.stopLooks(); return window.looks; }));
  const joined = await session.read();
  assert.ok(place(joined.songPosition) > place(before.songPosition), 'the music joined where the demo was');
  const after = await session.until((r) => r.cuesShown >= joined.cuesShown + 3, 30000, 'cues with sound');
  const lags = await session.page.evaluate(() => pomelira.cueLagsMs());
  assert.ok(Math.max(...lags) < kWorstLagMs, `worst cue lag ${Math.max(...lags)} ms, across the join`);
  assert.equal(after.cuesBeforeMusic, 0, 'no cue before the music reached it, across the join');
  await session.page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end');
}

await withPage(async (session) => {
  await checkGoesOnWithout(session);
  assert.equal((await session.sound()).state, 'suspended');
  assert.ok(await session.loudestOver(1000) < kSilent, 'silence at the output while the context is held');
  // Sounds started on a held context would all play at once when it runs.
  assert.equal(await session.page.evaluate(() => window.soundsStartedWhileHeld), 0, 'nothing queued on the held context');

  await session.page.click('#retry-sound');
  await pause(1500);
  assert.ok(await session.isVisible('#no-sound'), 'trying again while the context is still held says so still');
  await checkJoins(session);
}, { beforeLoad: holdSound });

await withPage(async (session) => {
  await checkGoesOnWithout(session);
  assert.equal((await session.sound()).state, 'running', 'the context says it runs');
  await checkJoins(session);
}, { beforeLoad: freezeClock });
