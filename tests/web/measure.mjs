// Plays the whole demo in the page, with nothing of the tests in it, and
// prints what it costs and how well it keeps step: the cue lag against the
// audio clock (worst and median, as the capture reports it), the CPU time of
// the whole browser and of the page's main thread per second of demo, and
// the file's size.
//   node tests/web/measure.mjs build/web/pomelira.html
import fs from 'node:fs';
import { openPage, start } from './support/page.mjs';
import { descendantsCpuSeconds } from './support/cpu.mjs';

const pageFile = process.argv[2];
const session = await openPage(pageFile, { watch: false });
const cdp = await session.page.context().newCDPSession(session.page);
await cdp.send('Performance.enable');
const mainThread = async () => {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
};
const cpuBefore = descendantsCpuSeconds();
const threadBefore = await mainThread();
const startedAt = Date.now();
await start(session, { music: true });
await session.until((r) => r.running === 1, 10000, 'the start');
let sound = null;
while ((await session.read()).running === 1) {
  sound = (await session.sound()) || sound;
  await session.page.waitForTimeout(500);
}
const seconds = (Date.now() - startedAt) / 1000;
const cpu = descendantsCpuSeconds() - cpuBefore;
const thread = (await mainThread()) - threadBefore;
const lags = (await session.page.evaluate(() => pomelira.cueLagsMs())).sort((a, b) => a - b);
const reading = await session.read();
const n = lags.length;
const median = n % 2 ? lags[n >> 1] : (lags[n / 2 - 1] + lags[n / 2]) / 2;
await session.close();

console.log(`file: ${fs.statSync(pageFile).size} bytes`);
console.log(`cues: ${n} shown after the music reached them, ${reading.cuesBeforeMusic} before; ` +
  `lag worst ${lags[n - 1].toFixed(1)} ms, median ${median.toFixed(1)} ms`);
console.log(`demo: ${seconds.toFixed(1)} s; browser CPU ${cpu.toFixed(2)} s = ${(1000 * cpu / seconds).toFixed(0)} ms per second; ` +
  `page main thread ${thread.toFixed(2)} s = ${(1000 * thread / seconds).toFixed(0)} ms per second`);
if (sound) console.log(`audio: output latency reported ${(1000 * sound.latency).toFixed(1)} ms, schedule ran dry ${sound.underruns} times`);
if (session.problems.length) console.log('page problems:\n' + session.problems.join('\n'));
