// Plays the whole demo in the page, with nothing of the tests in it, and
// prints what it costs and how well it keeps step: the cue lag against the
// audio clock (worst and median, as the capture reports it), the CPU time of
// the whole browser per second of demo (and in chromium of the page's main
// thread; the null sink's sound server apart), and the file's size. Beside
// it, by the same method, the two floors: the same browser showing a still
// canvas of the same size, with and without an animation-frame loop that
// draws nothing.
//   node tests/web/measure.mjs build/web/pomelira.html [chromium|firefox] [--no-floors]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openPage, start, pause, testArguments } from './support/page.mjs';
import { treeCpuSeconds } from './support/cpu.mjs';

const kFloorSeconds = 30;
const { pageFile, browserName } = testArguments();
const withFloors = !process.argv.includes('--no-floors');

const browserCpu = (session) => treeCpuSeconds(session.browser.process().pid);

// CPU of the whole browser over `seconds`, in ms per second.
async function cpuOver(session, seconds) {
  const before = browserCpu(session);
  await pause(seconds * 1000);
  return 1000 * (browserCpu(session) - before) / seconds;
}

// A file, not a data: address: Firefox opens none of those from a driver.
function floorPage(loop) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pomelira-floor-')), 'floor.html');
  fs.writeFileSync(file, `<body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="width:1280px;height:800px;image-rendering:pixelated"></canvas>
<script>${loop ? 'function f() { requestAnimationFrame(f); } requestAnimationFrame(f);' : ''}</script>`);
  return file;
}

async function measureFloor(loop) {
  const session = await openPage(pageFile, browserName, { watch: false });
  const file = floorPage(loop);
  try {
    await session.page.goto('file://' + file);
    await pause(3000);
    return await cpuOver(session, kFloorSeconds);
  } finally {
    await session.close();
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

async function measureDemo() {
  const session = await openPage(pageFile, browserName, { watch: false });
  try {
    return await measureIn(session);
  } finally {
    // Also when the page fails: the browser and the sink are stopped by their PIDs.
    await session.close();
  }
}

async function measureIn(session) {
  const cdp = browserName === 'chromium' ? await session.page.createCDPSession() : null;
  const mainThread = async () => {
    if (!cdp) return 0;
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  if (cdp) await cdp.send('Performance.enable');
  const cpuBefore = browserCpu(session);
  const soundBefore = treeCpuSeconds(session.soundServerPid);
  const threadBefore = await mainThread();
  const startedAt = Date.now();
  await start(session, { music: true });
  await session.until((r) => r.running === 1, 10000, 'the start');
  let sound = null;
  while ((await session.read()).running === 1) {
    sound = (await session.sound()) || sound;
    await pause(500);
  }
  const seconds = (Date.now() - startedAt) / 1000;
  const cpu = browserCpu(session) - cpuBefore;
  const soundServer = treeCpuSeconds(session.soundServerPid) - soundBefore;
  const thread = (await mainThread()) - threadBefore;
  const lags = (await session.page.evaluate(() => pomelira.cueLagsMs())).sort((a, b) => a - b);
  const reading = await session.read();
  return { seconds, cpu, soundServer, thread, lags, reading, sound, problems: session.problems };
}

const { seconds, cpu, soundServer, thread, lags, reading, sound, problems } = await measureDemo();
const n = lags.length;
const median = n % 2 ? lags[n >> 1] : (lags[n / 2 - 1] + lags[n / 2]) / 2;
console.log(`browser: ${browserName}; file: ${fs.statSync(pageFile).size} bytes`);
console.log(`cues: ${n} shown after the music reached them, ${reading.cuesBeforeMusic} before; ` +
  `lag worst ${lags[n - 1].toFixed(1)} ms, median ${median.toFixed(1)} ms`);
console.log(`demo: ${seconds.toFixed(1)} s; browser CPU ${cpu.toFixed(2)} s = ${(1000 * cpu / seconds).toFixed(0)} ms per second` +
  (browserName === 'chromium' ? `; page main thread ${thread.toFixed(2)} s = ${(1000 * thread / seconds).toFixed(0)} ms per second` : '') +
  `; the null sink's sound server ${(1000 * soundServer / seconds).toFixed(0)} ms per second`);
if (sound) console.log(`audio: ${sound.state}, output latency reported ${(1000 * sound.latency).toFixed(1)} ms, schedule ran dry ${sound.underruns} times`);
if (problems.length) console.log('page problems:\n' + problems.join('\n'));
if (withFloors) {
  console.log(`floors over ${kFloorSeconds} s: still canvas ${(await measureFloor(false)).toFixed(0)} ms per second, ` +
    `with an animation-frame loop ${(await measureFloor(true)).toFixed(0)} ms per second`);
}
