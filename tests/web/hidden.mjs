// The hidden picture: both mouse buttons down together, pressed in either
// order, switch to it for good; one button alone does nothing.
import assert from 'node:assert/strict';
import { withPage, start } from './support/page.mjs';

const kHidden = 'picture:0';

const shows = async (session, what) => (await session.canvasNow()) === what;

async function pressBoth(session, first, second) {
  const { page } = session;
  await page.mouse.move(640, 400);
  await page.mouse.down({ button: first });
  await page.mouse.down({ button: second });
  await page.mouse.up({ button: second });
  await page.mouse.up({ button: first });
}

const orders = [['left', 'right'], ['right', 'left']];

await withPage(async (session) => {
  const { page } = session;
  for (const [n, [first, second]] of orders.entries()) {
    if (n === 0) await start(session, { music: true });
    else await page.click('#again');
    await session.until((r) => r.running === 1 && r.cuesShown >= 1, 60000, 'the first cue');

    for (const button of [first, second]) {
      await page.mouse.move(640, 400);
      await page.mouse.down({ button });
      await page.mouse.up({ button });
    }
    await session.pause(500);
    assert.ok(!(await shows(session, kHidden)), `one button at a time (${first}, then ${second}) shows nothing hidden`);

    await pressBoth(session, first, second);
    await session.untilCanvasShows(kHidden, 10000);   // the worker takes it up at its next look
    await session.pause(3000);
    assert.ok(await shows(session, kHidden), 'the hidden picture stays while the music plays on');

    await page.keyboard.press('Escape');
    await session.until((r) => r.running === 0, 10000, 'the end after Escape');
  }
});
