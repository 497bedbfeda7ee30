// The picture at every display scaling: each picture pixel covers the same
// whole number of device pixels on screen (checked on a screenshot), and
// that number is the largest that fits the window (recomputed when only the
// ratio changes, as when the window moves to another screen), on a desktop,
// on a phone turned either way, and in windows of sizes that fall between
// device pixels.
// The 4:3 view stays 4:3 on the same whole scale across.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { withPage, start } from './support/page.mjs';

// One window, five scalings: only the ratio changes between them.
const kDesktopRatios = [1, 1.25, 1.5, 2, 3].map((ratio) => ({ width: 1024, height: 640, deviceScaleFactor: ratio }));
const kPhone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kPhoneTurns = [{ ...kPhone, width: 844, height: 390 }, { ...kPhone, width: 390, height: 844 }];
// Laptops at 125 % and 150 %, and odd windows whose edges fall between
// device pixels.
const kWindows = [[1280, 720, 1.5, 5], [1707, 960, 1.5, 7], [1536, 730, 1.25, 4], [1001, 633, 1.75, 5],
  [777, 555, 2.5, 6], [1111, 701, 2.25, 7]]
  .map(([width, height, deviceScaleFactor, scale]) => ({ viewport: { width, height, deviceScaleFactor }, scale }));

// The picture as laid out, in device pixels. (What the browsers report as
// the canvas's device-pixel box follows the machine's real ratio, not the
// emulated one, so it says nothing here.)
function measure() {
  const ratio = devicePixelRatio;
  const box = document.getElementById('screen').getBoundingClientRect();
  return { ratio, windowWidth: innerWidth, windowHeight: innerHeight, width: box.width * ratio,
    height: box.height * ratio, left: box.left * ratio, top: box.top * ratio };
}

// Chromium reports layout in 1/64 CSS pixel: at ratio 3 a length can read
// 0.05 device pixels off. Anything worth seeing is a whole pixel off.
const near = (a, b) => Math.abs(a - b) < 0.1;

// The screen as the browser shows it, in device pixels, as RGB bytes
// (ImageMagick decodes the PNG) with its width. A window whose size falls
// between device pixels is shot a pixel narrower in one browser than in the
// other.
async function screenPixels(session, m) {
  const png = await session.page.screenshot({ type: 'png' });
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20);   // the PNG's header
  assert.ok(Math.abs(width - m.windowWidth * m.ratio) < 1 && Math.abs(height - m.windowHeight * m.ratio) < 1,
    `the screenshot is in device pixels (${width}x${height})`);
  const rgb = execFileSync('convert', ['png:-', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 64 << 20 });
  return { rgb, width };
}

// Every picture pixel on screen is one colour over its whole square of
// device pixels, and the picture is not all one colour.
async function checkSquares(session, m, scale, what) {
  const { rgb, width } = await screenPixels(session, m);
  const left = Math.round(m.left), top = Math.round(m.top);
  let uneven = 0;
  const colours = new Set();
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const corner = ((top + y * scale) * width + left + x * scale) * 3;
      const colour = rgb.readUIntBE(corner, 3);
      colours.add(colour);
      square: for (let dy = 0; dy < scale; ++dy) {
        for (let dx = 0; dx < scale; ++dx) {
          if (rgb.readUIntBE(corner + (dy * width + dx) * 3, 3) !== colour) { ++uneven; break square; }
        }
      }
    }
  }
  assert.ok(colours.size > 1, `${what}: a picture on screen, not one colour`);
  assert.equal(uneven, 0, `${what}: picture pixels that are not even squares of ${scale}x${scale} device pixels`);
}

async function checkLayout(session, viewport, rows = 200) {
  const what = `${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}`;
  // Chromium's emulated ratio changes the ratio without telling the page
  // (no media query change, no resize): there the window also changes size,
  // which it does tell. Firefox tells of the ratio alone.
  if (session.browserName === 'chromium') await session.page.setViewport({ ...viewport, width: viewport.width - 1 });
  await session.page.setViewport(viewport);
  // The page lays out again in the resize and ratio events, which come
  // before the next animation frame's callbacks.
  await session.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const m = await session.page.evaluate(measure);
  assert.equal(m.ratio, viewport.deviceScaleFactor, `${what}: the browser's ratio`);
  const scale = Math.round(m.width / 320);
  assert.ok(near(m.width, 320 * scale) && near(m.height, rows * scale),
    `${what}: ${m.width}x${m.height} device pixels is not ${scale} per picture pixel`);
  const fitsWidth = Math.floor(m.windowWidth * m.ratio + 1e-6), fitsHeight = Math.floor(m.windowHeight * m.ratio + 1e-6);
  assert.ok(320 * scale <= fitsWidth && rows * scale <= fitsHeight, `${what}: scale ${scale} does not fit`);
  assert.ok(320 * (scale + 1) > fitsWidth || rows * (scale + 1) > fitsHeight, `${what}: scale ${scale + 1} fits too`);
  assert.ok(near(m.left, Math.round(m.left)) && near(m.top, Math.round(m.top)),
    `${what}: the picture starts between device pixels (${m.left}, ${m.top})`);
  if (rows === 200) {
    await checkSquares(session, m, scale, what);
    console.log(`${session.browserName} ${what}: ${scale} device pixels per picture pixel, every one an even square`);
  } else {
    console.log(`${session.browserName} ${what}: the 4:3 view, ${scale} device pixels per picture column`);
  }
  return scale;
}

async function playAndCheck(session, viewports) {
  await start(session, { music: false });
  await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'a picture');
  const scales = [];
  for (const viewport of viewports) scales.push(await checkLayout(session, viewport));
  await session.page.keyboard.press('KeyA');
  await checkLayout(session, viewports[1], 240);
  await session.page.keyboard.press('KeyA');
  await session.page.keyboard.press('Escape');
  await session.until((r) => r.running === 0, 10000, 'the end');
  return scales;
}

await withPage(async (session) => {
  const scales = await playAndCheck(session, kDesktopRatios);
  // 1024x640 CSS pixels: 3.2 picture widths at ratio 1, 4 at 1.25 (not 3.75).
  assert.deepEqual(scales, [3, 4, 4, 6, 9], 'whole scales at ratios 1, 1.25, 1.5, 2, 3');
});
await withPage(async (session) => {
  assert.deepEqual(await playAndCheck(session, kPhoneTurns), [5, 3], 'a phone in landscape, then in portrait');
}, { viewport: kPhoneTurns[0] });
await withPage(async (session) => {
  const scales = await playAndCheck(session, kWindows.map((w) => w.viewport));
  assert.deepEqual(scales, kWindows.map((w) => w.scale), 'the largest whole scales that fit');
}, { viewport: kWindows[0].viewport });
