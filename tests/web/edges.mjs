// The page at its edges: a browser without fullscreen for a page element
// (a phone's Safari: the API is taken out of the page here), a fatal error
// while the music plays, a held key, a finger whose lift the page never
// hears of, and the start panel on small screens.
import assert from 'node:assert/strict';
import { withPage, start, tapAt } from './support/page.mjs';

const kSilent = 0.001;
const kAudible = 0.01;
const kPhone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kSmallScreens = [kPhone, { ...kPhone, width: 390, height: 844 }, { ...kPhone, width: 320, height: 240, deviceScaleFactor: 2 }];

function withoutFullscreen() {
  delete Element.prototype.requestFullscreen;
  Object.defineProperty(Document.prototype, 'fullscreenEnabled', { configurable: true, get: () => false });
}

const barShown = (session) => session.isVisible('#bar');

// The panel says that fullscreen is not there, F does nothing, and the demo
// plays on the page.
await withPage(async (session) => {
  const { page } = session;
  const choice = await page.$eval('#fullscreen', (e) => ({ disabled: e.disabled, checked: e.checked,
    label: e.parentElement.textContent }));
  assert.deepEqual([choice.disabled, choice.checked], [true, false], 'the fullscreen choice is greyed');
  assert.match(choice.label, /not in this browser/, 'and says why');
  await start(session, { music: false });
  const first = await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'the first cue');
  await page.keyboard.press('KeyF');
  await session.until((r) => r.cuesShown > first.cuesShown, 60000, 'the demo to play on after F');
  assert.ok(await session.isVisible('#screen'), 'the picture stays');
  await tapAt(session, '#screen');
  assert.ok(await barShown(session), 'a tap shows the bar');
  assert.ok(!(await session.isVisible('#bar [data-control=fullscreen]')), 'the bar offers no fullscreen');
  await page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end');
}, { beforeLoad: withoutFullscreen, viewport: kPhone });

// A fatal error says why and stops the sound with the program.
await withPage(async (session) => {
  const { page } = session;
  await start(session, { music: true });
  await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'the first cue');
  assert.ok(await session.loudestOver(1000) > kAudible, 'sound before the error');
  await page.evaluate(() => Module.page.fatal('a test stands in for the program'));
  assert.ok(await session.isVisible('#fatal'), 'the error is shown');
  await session.pause(500);   // what was already on its way to the output
  assert.equal(await session.sound(), null, 'the sound pump has stopped');
  assert.ok(await session.loudestOver(1500) < kSilent, 'silence after the error');
});

// A held key acts once: its auto-repeats toggle nothing.
await withPage(async (session) => {
  const { page } = session;
  await start(session, { music: true });
  await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'the first cue');
  await page.evaluate(() => {
    window.keyRepeats = 0;
    document.addEventListener('keydown', (event) => { if (event.repeat) ++window.keyRepeats; }, true);
  });
  for (const [key, reading] of [['KeyP', 'paused'], ['KeyM', 'muted']]) {
    // Three repeats after the first press: four toggles would end where it began.
    for (let n = 0; n < 4; ++n) await page.keyboard.down(key);
    await page.keyboard.up(key);
    assert.equal((await session.read())[reading], 1, `${key} held: ${reading} once`);
  }
  assert.equal(await page.evaluate(() => window.keyRepeats), 6, 'the browser saw the keys repeat');
  await page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end');
});

// Fingers whose lift the stage never hears of are forgotten: the next tap
// is one finger and shows the bar.
await withPage(async (session) => {
  const { page } = session;
  await tapAt(session, '#start');
  await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'the first cue');
  const losses = [
    ['pointercancel', (id) => document.getElementById('stage').dispatchEvent(
      new PointerEvent('pointercancel', { pointerId: id, pointerType: 'touch', bubbles: true }))],
    ['lostpointercapture', (id) => document.getElementById('stage').dispatchEvent(
      new PointerEvent('lostpointercapture', { pointerId: id, pointerType: 'touch', bubbles: true }))],
    ['a lift outside the page\'s stage', (id) => window.dispatchEvent(
      new PointerEvent('pointerup', { pointerId: id, pointerType: 'touch' }))],
    ['the page losing the focus', () => window.dispatchEvent(new Event('blur'))],
  ];
  for (const [n, [what, lose]] of losses.entries()) {
    const id = 100 + n;
    await page.evaluate((pointerId) => document.getElementById('screen').dispatchEvent(
      new PointerEvent('pointerdown', { pointerId, pointerType: 'touch', bubbles: true })), id);
    await page.evaluate(`(${lose})(${id})`);
    await tapAt(session, '#screen');
    assert.ok(await barShown(session), `a tap after ${what} shows the bar`);
    await tapAt(session, '#screen');
    assert.ok(!(await barShown(session)), `the next tap after ${what} hides it`);
  }
  assert.equal(await session.canvasNow() === 'picture:0', false, 'no two-finger tap was seen');
  await page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end');
}, { viewport: kPhone });

// The start panel fits the screen or scrolls over all of it: its title at
// the top, its Start button at the bottom, nothing beyond the sides.
for (const viewport of kSmallScreens) {
  await withPage(async (session) => {
    const what = `${viewport.width}x${viewport.height}`;
    const reach = await session.page.evaluate(() => {
      const edges = (selector) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, left: box.left, right: box.right };
      };
      const opened = { scrollY, focused: document.activeElement && document.activeElement.id };
      scrollTo(0, 0);
      const title = edges('#setup h1');
      scrollTo(0, document.documentElement.scrollHeight);
      const button = edges('#start');
      return { opened, title, button, width: document.documentElement.clientWidth, height: innerHeight };
    });
    // It opens at its top, heading in view, with Start focused for Enter.
    assert.deepEqual(reach.opened, { scrollY: 0, focused: 'start' }, `${what}: the panel opens at its top`);
    assert.ok(reach.title.top >= 0 && reach.title.left >= 0, `${what}: the title can be reached (${JSON.stringify(reach.title)})`);
    assert.ok(reach.button.bottom <= reach.height, `${what}: Start can be reached (${JSON.stringify(reach.button)})`);
    assert.ok(reach.title.right <= reach.width, `${what}: nothing beyond the right side`);
    await tapAt(session, '#start');
    await session.until((r) => r.running === 1, 10000, 'the start');
  }, { viewport });
}
