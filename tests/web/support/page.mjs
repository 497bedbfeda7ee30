// Opens the single page file from disk in one of the browsers, headless, with
// a fresh profile and its own null sink for sound, and notes everything the
// page must never do: console errors or warnings, uncaught errors, any
// request that leaves the file.
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser } from './browser.mjs';
import { startNullSink } from './null-sink.mjs';
import { mainPaletteHashes, titleIndexArrays } from './reference.mjs';

const sampler = fs.readFileSync(new URL('./sampler.js', import.meta.url), 'utf8');
export const kDesktop = { width: 1280, height: 800, deviceScaleFactor: 1 };

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// With watch false the page runs alone, with nothing of the tests in it
// (for measuring it). `beforeLoad` is a function run in the page before its
// own scripts.
export async function openPage(pageFile, browserName, { watch = true, viewport = kDesktop, beforeLoad = null } = {}) {
  const sink = await startNullSink();
  let browser;
  try {
    browser = await launchBrowser(browserName, sink.env);
  } catch (error) {
    await sink.stop();
    throw error;
  }
  const page = (await browser.pages())[0] || await browser.newPage();
  const problems = [];
  page.on('console', (m) => { if (['error', 'warn', 'warning'].includes(m.type())) problems.push(`console ${m.type()}: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) problems.push(`request: ${r.url()}`); });
  await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto('file://' + path.resolve(pageFile));
  await page.waitForSelector('#start', { visible: true, timeout: 30000 });
  if (watch) {
    const indices = titleIndexArrays();
    await page.evaluate(`(${sampler})(${JSON.stringify(mainPaletteHashes())}, ${JSON.stringify(indices)})`);
  }
  return {
    page,
    browser,
    browserName,
    soundServerPid: sink.pid,
    problems,
    pause,
    read: () => page.evaluate(() => pomelira.read()),
    canvasLog: () => page.evaluate(() => window.canvasLog),
    canvasNow: () => page.evaluate(() => window.canvasNow()),
    sound: () => page.evaluate(() => pomelira.sound()),
    // The loudest sample that reaches the sound output over the next `ms`.
    async loudestOver(ms) {
      const from = Date.now();
      await pause(ms);
      return sink.loudestSince(from);
    },
    loudestSince: (time) => sink.loudestSince(time),
    isVisible: (selector) => page.$eval(selector, (e) => e.checkVisibility()),
    // Waits until the program's reading passes the test, polling every 50 ms.
    async until(test, timeoutMs, what) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const reading = await page.evaluate(() => pomelira.read());
        if (test(reading)) return reading;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(reading)}`);
        await pause(50);
      }
    },
    // Waits until the canvas shows `what` (as the watcher names it).
    async untilCanvasShows(what, timeoutMs) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const now = await page.evaluate(() => window.canvasNow());
        if (now === what) return;
        if (Date.now() > end) throw new Error(`timed out waiting for the canvas to show ${what}: it shows ${now}`);
        await pause(50);
      }
    },
    async close() {
      try {
        await browser.close();
      } finally {
        await sink.stop();
      }
    },
  };
}

// Starts the demo from the panel with the given choices.
export async function start(session, { music = true, loop = false } = {}) {
  const { page } = session;
  const checked = (selector) => page.$eval(selector, (e) => e.checked);
  if ((await checked('#music')) !== music) await page.click('#music');
  if ((await checked('#loop')) !== loop) await page.click('#loop');
  await page.click('#start');
}

// A finger's tap on an element's middle. As a finger would, it scrolls to
// what lies below a short screen's fold first.
export async function tapAt(session, selector) {
  await session.page.$eval(selector, (e) => e.scrollIntoView({ block: 'nearest' }));
  const box = await (await session.page.$(selector)).boundingBox();
  await session.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The page file and the browser, from the command line.
export function testArguments() {
  const [pageFile, browserName = 'chromium'] = process.argv.slice(2);
  if (!pageFile || !fs.existsSync(pageFile)) throw new Error(`usage: node ${process.argv[1]} PAGE.html [chromium|firefox]`);
  return { pageFile, browserName };
}

// Runs a test body with a page, always closing the browser, and fails on any
// problem the page showed along the way.
export async function withPage(body, options = {}) {
  const { pageFile, browserName } = testArguments();
  const session = await openPage(pageFile, browserName, options);
  try {
    await body(session);
  } finally {
    await session.close();
  }
  if (session.problems.length > 0) throw new Error('the page misbehaved:\n' + session.problems.join('\n'));
}
