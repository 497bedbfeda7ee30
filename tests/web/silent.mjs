// Sound that does not start: the page's AudioContext is held suspended (as
// a browser without an output device, or one that blocks the start, holds
// it). The demo must go on in step on the page's clock, silently, say that
// sound could not start and offer to try again; once the context runs, the
// music joins at the demo's place and the cues stay in step with it.
import assert from 'node:assert/strict';
import { withPage, start, pause } from './support/page.mjs';

const kWorstLagMs = 500;
const kAudible = 0.01;
// A song position (row in the high word, order in the low) as one ordered number.
const place = (position) => (position & 0xffff) * 65536 + (position >>> 16);

// Run in the page before its scripts: every AudioContext is suspended at
// once and asking it to resume does nothing until the test lets go.
function holdSound() {
  const Real = window.AudioContext;
  const held = [];
  let released = false;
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
  window.releaseSound = () => {
    released = true;
    for (const context of held) if (context.state !== 'closed') Real.prototype.resume.call(context);
  };
}

async function loudestOver(session, ms) {
  let peak = 0;
  for (const end = Date.now() + ms; Date.now() < end; await pause(100)) peak = Math.max(peak, (await session.sound()).peak);
  return peak;
}

await withPage(async (session) => {
  await start(session, { music: true });
  await session.page.waitForSelector('#no-sound', { visible: true, timeout: 3000 });
  assert.equal((await session.sound()).state, 'suspended');

  const early = await session.until((r) => r.cuesShown >= 3, 60000, 'cues without sound');
  await pause(1000);
  const later = await session.read();
  assert.ok(place(later.songPosition) > place(early.songPosition), 'the song moves on the page\'s clock');
  assert.equal(later.cuesBeforeMusic, 0, 'no cue before the music reached it');
  assert.ok(await loudestOver(session, 500) < 0.001, 'silence while the context is held');

  await session.page.click('#retry-sound');
  await pause(1500);
  assert.ok(await session.isVisible('#no-sound'), 'trying again while the context is still held says so still');

  const before = await session.read();
  await session.page.evaluate(() => window.releaseSound());
  await session.page.waitForSelector('#no-sound', { hidden: true, timeout: 3000 });
  assert.ok(await loudestOver(session, 2000) > kAudible, 'sound once the context runs');
  const joined = await session.read();
  assert.ok(place(joined.songPosition) > place(before.songPosition), 'the music joined where the demo was');
  const after = await session.until((r) => r.cuesShown >= joined.cuesShown + 3, 30000, 'cues with sound');
  const lags = await session.page.evaluate(() => pomelira.cueLagsMs());
  assert.ok(Math.max(...lags) < kWorstLagMs, `worst cue lag ${Math.max(...lags)} ms, across the join`);
  assert.equal(after.cuesBeforeMusic, 0, 'no cue before the music reached it, across the join');
  await session.page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 3000, 'the end');
}, { beforeLoad: holdSound });
