// The demo's keys in the page: pause holds the pictures and the music and
// lets them go on from where they stopped; mute and the volume keys of the
// keypad and of the main row, each answered by a short sign; Escape
// ends the run and the page offers to watch again, which starts afresh.
import assert from 'node:assert/strict';
import { withPage, start } from './support/page.mjs';

const kSilent = 0.001;
const kAudible = 0.01;

const kWorstLagMs = 500;
const kPauses = 6;

// The loudest sample that reaches the sound output over a stretch of time.
const loudestOver = (session, ms) => session.loudestOver(ms);

// Waits until the song position has stood still for a while: the worker
// stops the music at its next look, which under load may be late.
async function songStandsStill(session) {
  const end = Date.now() + 10000;
  let last = (await session.read()).songPosition;
  for (;;) {
    await session.pause(300);
    const now = (await session.read()).songPosition;
    if (now === last) return session.read();
    if (Date.now() > end) throw new Error('the music did not stop for the pause');
    last = now;
  }
}

async function checkPause(session) {
  const { page } = session;
  assert.equal(await signText(session), '', 'no sign while the demo plays untouched');
  await page.keyboard.press('KeyP');
  await session.until((r) => r.paused === 1, 2000, 'the pause');
  assert.equal(await signText(session), 'Paused', 'the sign for the pause');
  const held = await songStandsStill(session);
  await session.pause(200);   // what was scheduled before the stop plays out
  const logLength = (await session.canvasLog()).length;
  assert.ok(await loudestOver(session, 1500) < kSilent, 'silence while paused');
  const after = await session.read();
  assert.equal(after.songPosition, held.songPosition, 'the music holds its place while paused');
  assert.equal((await session.canvasLog()).length, logLength, 'the picture holds while paused');
  await page.keyboard.press('KeyP');
  await session.until((r) => r.paused === 0 && r.songPosition !== held.songPosition, 10000, 'the music to go on');
  assert.ok(await loudestOver(session, 2000) > kAudible, 'sound again after the pause');
}

// Pauses and resumes again and again across cues: every cue's lag is still
// measured against the music heard, none against the time it stood still.
async function checkLagsAcrossPauses(session) {
  const { page } = session;
  const first = await session.read();
  for (let n = 0; n < kPauses; ++n) {
    await page.keyboard.press('KeyP');
    await session.until((r) => r.paused === 1, 2000, 'the pause');
    await session.pause(300 + 100 * n);
    await page.keyboard.press('KeyP');
    await session.until((r) => r.paused === 0, 2000, 'the resume');
    await session.pause(700);
  }
  await session.until((r) => r.cuesShown >= first.cuesShown + 2, 60000, 'cues across the pauses');
  const lags = await page.evaluate(() => pomelira.cueLagsMs());
  assert.ok(Math.max(...lags) < kWorstLagMs, `cue lags across pauses: ${lags.map((l) => l.toFixed(0)).join(' ')} ms`);
}

async function checkMuteAndVolume(session) {
  const { page } = session;
  await page.keyboard.press('KeyM');
  await session.until((r) => r.muted === 1, 1000, 'mute');
  await session.pause(300);   // what was scheduled before the key plays out, and the way to the sink
  assert.ok(await loudestOver(session, 1000) < kSilent, 'silence while muted');
  await page.keyboard.press('KeyM');
  await session.until((r) => r.muted === 0, 1000, 'unmute');
  assert.ok(await loudestOver(session, 2000) > kAudible, 'sound after unmuting');
  // The keypad's keys and the main row's (- and =, or + with Shift) step alike.
  const steps = [['NumpadSubtract', 95], ['Minus', 90], ['NumpadAdd', 95], ['Equal', 100], ['Shift+Equal', 100],
    ['Minus', 95], ['Shift+Equal', 100]];
  for (const [key, volume] of steps) {
    await press(page, key);
    assert.equal((await session.read()).volume, volume, `volume after ${key}`);
    assert.equal(await signText(session), `Volume ${volume}`, `the sign after ${key}`);
  }
  await session.pause(2500);
  assert.equal(await signText(session), '', 'the sign fades out');
}

async function press(page, chord) {
  const keys = chord.split('+');
  for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
  await page.keyboard.press(keys.at(-1));
  for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
}

// The sign's text while it shows at all.
const signText = (session) => session.page.$eval('#sign', (e) => (getComputedStyle(e).opacity > 0 ? e.textContent : ''));

async function checkEscapeAndAgain(session) {
  const { page } = session;
  await page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end after Escape');
  assert.ok(await session.isVisible('#ended'), 'the way to watch again is offered');
  assert.equal(await session.canvasNow(), 'black', 'a black screen at the end');
  const before = (await session.canvasLog()).length;
  await page.click('#again');
  await session.until((r) => r.running === 1 && r.passesStarted === 1, 10000, 'the second run');
  for (const end = Date.now() + 15000; Date.now() < end;) {
    if ((await session.canvasLog()).slice(before).some((e) => e.what === 'title:20')) break;
    await session.pause(200);
  }
  assert.ok((await session.canvasLog()).slice(before).some((e) => e.what === 'title:20'), 'the titles again');
  await page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end of the second run');
}

// With Music off the song still moves in real time on the silent device,
// which opens no sound output, and the music keys are greyed as in the
// window's menu.
async function checkMusicOff(session) {
  const { page } = session;
  await page.click('#options');
  await start(session, { music: false });
  await session.until((r) => r.running === 1 && r.cuesShown >= 2, 60000, 'the cues without music');
  assert.ok(await loudestOver(session, 1000) < kSilent, 'silence with Music off');
  assert.equal((await session.sound()).state, 'silent', 'no sound output opened with Music off');
  await page.keyboard.press('KeyM');
  await page.keyboard.press('NumpadSubtract');
  await page.keyboard.press('Minus');
  const reading = await session.read();
  assert.deepEqual([reading.muted, reading.volume], [0, 100], 'mute and volume do nothing with Music off');
  assert.equal(await signText(session), '', 'and show no sign');
  await page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end without music');
}

// The picture is scaled by a whole number with crisp pixels; F takes the
// page into the browser's fullscreen and back; A switches the 4:3 view on
// and off while the demo plays.
async function checkViewKeys(session) {
  const { page } = session;
  const ratio = () => page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return box.width / box.height;
  });
  const look = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    return { width: screen.getBoundingClientRect().width * devicePixelRatio, rendering: getComputedStyle(screen).imageRendering };
  });
  assert.equal(look.width % 320, 0, `whole-number scale (${look.width} device pixels wide)`);
  assert.ok(['pixelated', 'crisp-edges'].includes(look.rendering), `crisp pixels (${look.rendering})`);
  // Headless Firefox refuses every fullscreen request: there F must only
  // leave the picture as it was.
  if (session.browserName === 'chromium') {
    const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    assert.equal(await fullscreen(), 'stage');
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
  } else {
    await page.keyboard.press('KeyF');
    await session.pause(300);
  }
  assert.equal(await ratio(), 320 / 200);
  await page.keyboard.press('KeyA');
  assert.equal(await ratio(), 4 / 3);
  await page.keyboard.press('KeyA');
  assert.equal(await ratio(), 320 / 200);
}

await withPage(async (session) => {
  await start(session, { music: true });
  await session.until((r) => r.cuesShown >= 2, 60000, 'the first cues');
  assert.ok(await loudestOver(session, 1000) > kAudible, 'sound while the demo plays');
  await checkViewKeys(session);
  await checkPause(session);
  await checkLagsAcrossPauses(session);
  await checkMuteAndVolume(session);
  await checkEscapeAndAgain(session);
  await checkMusicOff(session);
});
