// Opens the single page file from disk in Debian's chromium, headless, with
// a fresh profile, and notes everything the page must never do: console
// errors or warnings, uncaught errors, any request that leaves the file.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { mainPaletteHashes, titleIndexArrays } from './reference.mjs';

const kChromium = process.env.POMELIRA_CHROMIUM || '/usr/bin/chromium';
const kFlags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const sampler = fs.readFileSync(new URL('./sampler.js', import.meta.url), 'utf8');

// With watch false the page runs alone, with nothing of the tests in it
// (for measuring it).
export async function openPage(pageFile, { watch = true } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pomelira-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium, headless: true, args: kFlags, viewport: { width: 1280, height: 800 },
  });
  const page = context.pages()[0] || await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(`console ${m.type()}: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) problems.push(`request: ${r.url()}`); });
  await page.goto('file://' + path.resolve(pageFile));
  await page.waitForSelector('#start', { state: 'visible', timeout: 30000 });
  if (watch) {
    const indices = titleIndexArrays();
    await page.evaluate(`(${sampler})(${JSON.stringify(mainPaletteHashes())}, ${JSON.stringify(indices)})`);
  }
  return {
    page,
    problems,
    read: () => page.evaluate(() => pomelira.read()),
    canvasLog: () => page.evaluate(() => window.canvasLog),
    canvasNow: () => page.evaluate(() => window.canvasNow()),
    sound: () => page.evaluate(() => pomelira.sound()),
    // Waits until the program's reading passes the test, polling every 50 ms.
    async until(test, timeoutMs, what) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const reading = await page.evaluate(() => pomelira.read());
        if (test(reading)) return reading;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(reading)}`);
        await page.waitForTimeout(50);
      }
    },
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Starts the demo from the panel with the given choices.
export async function start(session, { music = true, loop = false } = {}) {
  const { page } = session;
  if ((await page.isChecked('#music')) !== music) await page.click('#music');
  if ((await page.isChecked('#loop')) !== loop) await page.click('#loop');
  await page.click('#start');
}

// Runs a test body with a page, always closing the browser, and fails on any
// problem the page showed along the way.
export async function withPage(body) {
  const pageFile = process.argv[2];
  if (!pageFile || !fs.existsSync(pageFile)) throw new Error(`usage: node ${process.argv[1]} PAGE.html`);
  const session = await openPage(pageFile);
  try {
    await body(session);
  } finally {
    await session.close();
  }
  if (session.problems.length > 0) throw new Error('the page misbehaved:\n' + session.problems.join('\n'));
}
