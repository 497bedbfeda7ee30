// The picture at every display scaling: each picture pixel covers the same
// whole number of device pixels on screen (checked on a screenshot), and
// that number is the largest that fits the window (recomputed when only the
// ratio changes, as when the window moves to another screen), on a desktop
// and on a phone turned either way.
// The 4:3 view stays 4:3 on the same whole scale across.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { withPage, start, pause } from './support/page.mjs';

// One window, five scalings: only the ratio changes between them.
const kDesktopRatios = [1, 1.25, 1.5, 2, 3].map((ratio) => ({ width: 1024, height: 640, deviceScaleFactor: ratio }));
const kPhone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kPhoneTurns = [{ ...kPhone, width: 844, height: 390 }, { ...kPhone, width: 390, height: 844 }];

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
// (ImageMagick decodes the PNG).
async function screenPixels(session, width, height) {
  const png = await session.page.screenshot({ type: 'png' });
  const rgb = execFileSync('convert', ['png:-', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 64 << 20 });
  assert.equal(rgb.length, width * height * 3, 'the screenshot is in device pixels');
  return rgb;
}

// Every picture pixel on screen is one colour over its whole square of
// device pixels, and the picture is not all one colour.
async function checkSquares(session, m, scale, what) {
  const width = Math.round(m.windowWidth * m.ratio), height = Math.round(m.windowHeight * m.ratio);
  const rgb = await screenPixels(session, width, height);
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

// Chromium draws a picture whose CSS width its layout cannot hold exactly
// (in 1/64 CSS pixel: 1600 device pixels at ratio 3 are 533.33) a hair
// stretched, and some columns come out a device pixel narrower: on screen
// the picture pixels are checked in chromium only where the width is exact
// (every desktop case here; not the phone's 5x). Firefox draws them all
// evenly.
const layoutHoldsExactly = (cssPixels) => Math.abs(cssPixels * 64 - Math.round(cssPixels * 64)) < 1e-6;

async function checkLayout(session, viewport, rows = 200) {
  const what = `${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}`;
  // Chromium's emulated ratio changes the ratio without telling the page
  // (no media query change, no resize): there the window also changes size,
  // which it does tell. Firefox tells of the ratio alone.
  if (session.browserName === 'chromium') await session.page.setViewport({ ...viewport, width: viewport.width - 1 });
  await session.page.setViewport(viewport);
  await pause(300);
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
  if (rows === 200 && (session.browserName !== 'chromium' || layoutHoldsExactly(320 * scale / m.ratio))) {
    await checkSquares(session, m, scale, what);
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
  await session.until((r) => r.running === 0, 3000, 'the end');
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
