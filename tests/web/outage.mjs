// Sound that goes away under the playing page and comes back: the context's
// clock stops moving while it says it runs (an output device gone), or the
// context is suspended from outside (as the system does when it interrupts
// sound). The pictures go on in step on the page's own clock and the page
// says sound is missing; when the clock runs again the notice leaves, the
// music is heard again and the cues stay in step with it. On a phone held
// sideways the notice can be closed, leaving the picture whole.
import assert from 'node:assert/strict';
import { withPage, start, pause, testArguments } from './support/page.mjs';

const kWorstLagMs = 500;
const kAudible = 0.01;
const place = (position) => (position & 0xffff) * 65536 + (position >>> 16);

// Run in the page before its scripts: lets the test stop every context's
// clock (its reading stands still while its output plays on) or suspend the
// contexts from outside, and undo either.
function switchableSound() {
  const Real = window.AudioContext;
  const contexts = [];
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      contexts.push(this);
    }
  };
  const clock = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime');
  const frozenAt = new WeakMap();
  let frozen = false;
  Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
    configurable: true,
    get() {
      const time = clock.get.call(this);
      if (!frozen) return time;
      if (!frozenAt.has(this)) frozenAt.set(this, time);
      return frozenAt.get(this);
    },
  });
  window.stopSound = (how) => {
    if (how === 'freeze') frozen = true;
    else for (const context of contexts) if (context.state === 'running') context.suspend();
  };
  window.startSound = (how) => {
    if (how === 'freeze') frozen = false;
    else for (const context of contexts) if (context.state === 'suspended') context.resume();
  };
}

async function checkOutage(session, how) {
  await start(session, { music: true });
  await session.until((r) => r.cuesShown >= 2, 60000, 'the first cues');
  assert.equal((await session.sound()).clock, 'audio', 'the audio clock leads before the outage');
  assert.ok(await session.loudestOver(1000) > kAudible, 'sound before the outage');

  const before = await session.read();
  await session.page.evaluate((kind) => window.stopSound(kind), how);
  await session.page.waitForSelector('#no-sound', { visible: true, timeout: 5000 });
  assert.equal((await session.sound()).clock, 'page', `${how}: the page's clock stands in`);
  const during = await session.until((r) => r.cuesShown >= before.cuesShown + 3, 30000, `${how}: cues during the outage`);
  assert.ok(place(during.songPosition) > place(before.songPosition), `${how}: the song goes on`);
  assert.equal((await session.sound()).clock, 'page', `${how}: still on the page's clock`);

  await session.page.evaluate((kind) => window.startSound(kind), how);
  await session.page.waitForSelector('#no-sound', { hidden: true, timeout: 5000 });
  assert.ok(await session.loudestOver(2000) > kAudible, `${how}: sound once the clock runs again`);
  const back = await session.read();
  assert.ok(place(back.songPosition) > place(during.songPosition), `${how}: the music went on from the demo's place`);
  const after = await session.until((r) => r.cuesShown >= back.cuesShown + 3, 30000, `${how}: cues after the return`);
  const lags = await session.page.evaluate(() => pomelira.cueLagsMs());
  assert.ok(Math.max(...lags) < kWorstLagMs, `${how}: worst cue lag ${Math.max(...lags)} ms, across the outage`);
  assert.equal(after.cuesBeforeMusic, 0, `${how}: no cue before the music reached it`);
  await session.page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end');
}

for (const how of ['freeze', 'suspend']) {
  await withPage((session) => checkOutage(session, how), { beforeLoad: switchableSound });
}

// A phone held sideways: the notice comes with the outage, covers the top of
// the picture, closes with its button and leaves the picture whole.
const kPhoneSideways = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
await withPage(async (session) => {
  await start(session, { music: true });
  await session.until((r) => r.cuesShown >= 2, 60000, 'the first cues');
  await session.page.evaluate(() => window.stopSound('freeze'));
  await session.page.waitForSelector('#no-sound', { visible: true, timeout: 5000 });
  await session.page.click('#retry-sound');
  const text = await session.page.$eval('#no-sound-text', (element) => element.textContent);
  assert.match(text, /Trying again/, 'trying again says so at once');
  await session.page.waitForFunction(() => /Still no sound/.test(document.getElementById('no-sound-text').textContent)
    || document.getElementById('no-sound').hidden, { timeout: 5000 });
  const shots = process.env.POMELIRA_SHOTS;
  if (shots) await session.page.screenshot({ path: `${shots}/notice-${testArguments().browserName}.png` });
  await session.page.click('#close-no-sound');
  await session.page.waitForSelector('#no-sound', { hidden: true, timeout: 2000 });
  await pause(200);
  if (shots) await session.page.screenshot({ path: `${shots}/notice-closed-${testArguments().browserName}.png` });
}, { beforeLoad: switchableSound, viewport: kPhoneSideways });
