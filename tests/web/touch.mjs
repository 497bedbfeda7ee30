// The demo on a touch screen: nothing shows while it plays untouched; a tap
// on the picture brings up the control bar, whose buttons pause and resume,
// mute, change the volume, go fullscreen and back and quit, and which hides
// itself after a while or at the next tap; two fingers together show the
// hidden picture.
import assert from 'node:assert/strict';
import { withPage, tapAt } from './support/page.mjs';

const kPhone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kHidden = 'picture:0';

const barShown = (session) => session.isVisible('#bar');
const signText = (session) => session.page.$eval('#sign', (e) => (getComputedStyle(e).opacity > 0 ? e.textContent : ''));

// Taps a bar button and waits for the program to answer.
async function tapControl(session, control, test, what) {
  await tapAt(session, `#bar [data-control=${control}]`);
  return session.until(test, 2000, what);
}

async function checkBarButtons(session) {
  await tapControl(session, 'pause', (r) => r.paused === 1, 'the pause');
  assert.equal(await signText(session), 'Paused', 'the sign for the pause');
  assert.equal(await session.page.$eval('#bar [data-control=pause]', (e) => e.textContent), 'Resume');
  await tapControl(session, 'pause', (r) => r.paused === 0, 'the resume');
  await tapControl(session, 'mute', (r) => r.muted === 1, 'mute');
  await tapControl(session, 'mute', (r) => r.muted === 0, 'unmute');
  await tapControl(session, 'quieter', (r) => r.volume === 95, 'volume down');
  assert.equal(await signText(session), 'Volume 95', 'the sign for the volume');
  await tapControl(session, 'louder', (r) => r.volume === 100, 'volume up');
  assert.ok(await barShown(session), 'the bar stays while it is used');
}

async function twoFingerTap(session) {
  const box = await (await session.page.$('#screen')).boundingBox();
  const y = box.y + box.height / 2;
  const first = await session.page.touchscreen.touchStart(box.x + box.width / 3, y);
  const second = await session.page.touchscreen.touchStart(box.x + (2 * box.width) / 3, y);
  await second.end();
  await first.end();
}

await withPage(async (session) => {
  await tapAt(session, '#start');
  await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'the first cue');
  assert.ok(!(await barShown(session)), 'no bar while the demo plays untouched');
  assert.equal(await signText(session), '', 'no sign while the demo plays untouched');

  await tapAt(session, '#screen');
  assert.ok(await barShown(session), 'a tap shows the bar');
  await checkBarButtons(session);
  await session.page.waitForSelector('#bar', { hidden: true, timeout: 10000 });   // the bar hides itself
  await tapAt(session, '#screen');
  await tapAt(session, '#screen');
  assert.ok(!(await barShown(session)), 'a second tap hides the bar');

  await twoFingerTap(session);
  await session.untilCanvasShows(kHidden, 10000);
  assert.ok(!(await barShown(session)), 'two fingers are no tap');

  await tapAt(session, '#screen');
  // Headless Firefox refuses every fullscreen request.
  if (session.browserName === 'chromium') {
    await tapAt(session, '#bar [data-control=fullscreen]');
    await session.page.waitForFunction(() => document.fullscreenElement?.id === 'stage', { timeout: 3000 });
    await tapAt(session, '#bar [data-control=fullscreen]');
    await session.page.waitForFunction(() => document.fullscreenElement === null, { timeout: 3000 });
  }
  await tapControl(session, 'quit', (r) => r.running === 0, 'the end');
  assert.ok(await session.isVisible('#ended'), 'the way to watch again is offered');
}, { viewport: kPhone });
