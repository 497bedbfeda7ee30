// The whole demo in the browser, watched on the canvas: the titles, then
// every cue's picture in order, each once the music heard has reached its
// row, the ending, and the page's way back; sound all along. Prints the cue
// lag (as the capture reports it) and the CPU time per second of demo.
import assert from 'node:assert/strict';
import { withPage, start } from './support/page.mjs';
import { cues, titlePictures } from './support/reference.mjs';
import { descendantsCpuSeconds } from './support/cpu.mjs';
import { saysWhereHeard, checkHeardTrail } from './support/trail.mjs';

const kWorstLagMs = 500;   // far beyond a frame: only a broken clock gets here

const threshold = (order, row) => order * 65536 + row;
const heard = (position) => threshold(position & 0xffff, position >>> 16);

// A title fading out starts from its exact palette, so before the first cue
// an exact picture is a title too.
function checkTitles(log) {
  const titles = log.filter((e) => e.cuesShown === 0 && /^(title|picture):/.test(e.what))
    .map((e) => Number(e.what.split(':')[1]));
  assert.deepEqual(titles.filter((p, i) => p !== titles[i - 1]), titlePictures, 'the titles, in order');
}

// Each picture the canvas shows must be the cue the program is on (or the
// one before, while the next waits for its frame), and the music heard must
// have reached that cue's row.
function checkCues(log) {
  const seen = new Set();
  for (const entry of log.filter((e) => e.cuesShown > 0 && e.what.startsWith('picture:'))) {
    const picture = Number(entry.what.slice(8));
    const k = entry.cuesShown;
    const cue = [k - 1, k - 2].find((n) => n >= 0 && cues[n].picture === picture);
    assert.notEqual(cue, undefined, `picture ${picture} on the canvas while the program is at cue ${k}`);
    assert.ok(heard(entry.songPosition) >= threshold(cues[cue].order, cues[cue].row),
      `cue ${cue + 1} (order ${cues[cue].order} row ${cues[cue].row}) shown at ${entry.songPosition >>> 16}/${entry.songPosition & 0xffff}`);
    seen.add(cue);
  }
  const missing = cues.map((_, n) => n).filter((n) => !seen.has(n));
  assert.deepEqual(missing, [], 'cues never seen on the canvas');
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

await withPage(async (session) => {
  const cpuBefore = descendantsCpuSeconds();
  const startedAt = Date.now();
  await start(session, { music: true });
  const peaks = [];
  const trails = [];
  let underruns = 0;
  await session.until((r) => r.running === 1, 10000, 'the demo to start');
  let lookedAt = Date.now();
  for (;;) {
    const sound = await session.sound();
    peaks.push(session.loudestSince(lookedAt));   // what reached the sound output since the last look
    lookedAt = Date.now();
    if (sound) {
      if (saysWhereHeard(sound, underruns)) trails.push(sound);
      underruns = sound.underruns;
    }
    if ((await session.read()).running === 0) break;
    assert.ok(Date.now() - startedAt < 600000, 'the demo ends within ten minutes');
    await session.pause(500);
  }
  const seconds = (Date.now() - startedAt) / 1000;
  const cpu = descendantsCpuSeconds() - cpuBefore;
  const log = await session.canvasLog();
  checkTitles(log);
  checkCues(log);
  assert.ok(await session.isVisible('#ended'), 'the way to watch again is offered');

  const lags = await session.page.evaluate(() => pomelira.cueLagsMs());
  const reading = await session.read();
  assert.equal(reading.cuesBeforeMusic, 0, 'no cue shown before the music reached it');
  assert.equal(lags.length, cues.length, 'every cue measured');
  const worst = lags.indexOf(Math.max(...lags));
  assert.ok(lags[worst] < kWorstLagMs, `worst cue lag ${lags[worst].toFixed(1)} ms, cue ${worst + 1} ` +
    `(the schedule ran dry ${underruns} times)`);

  for (const sound of trails) checkHeardTrail(sound);
  const loud = peaks.filter((p) => p > 0.01).length;
  assert.ok(loud > peaks.length / 2, `sound at the output in ${loud} of ${peaks.length} looks`);
  console.log(`cues: ${lags.length} shown after the music reached them, ${reading.cuesBeforeMusic} before; ` +
    `lag worst ${Math.max(...lags).toFixed(1)} ms, median ${median(lags).toFixed(1)} ms`);
  console.log(`demo: ${seconds.toFixed(1)} s; browser CPU ${cpu.toFixed(1)} s, ` +
    `${(1000 * cpu / seconds).toFixed(0)} ms per second of demo; sound peak max ${Math.max(...peaks).toFixed(3)}`);
});
