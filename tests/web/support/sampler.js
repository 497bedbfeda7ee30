// Injected into the page by the tests: watches the canvas on every animation
// frame and records each change of what it shows, with what the program
// reports at that moment. Works on the canvas's pixels, not on the program.
(function installWatcher(exactHashes, titleIndices) {
  const canvas = document.getElementById('screen');
  // A copy of our own to read from: the page's canvas is not made for reading.
  const copy = document.createElement('canvas');
  copy.width = 320;
  copy.height = 200;
  const context = copy.getContext('2d', { willReadFrequently: true });
  const log = [];
  let last = null;

  function hash(words) {
    let h = 0x811c9dc5;
    for (let i = 0; i < words.length; ++i) h = Math.imul(h ^ words[i], 0x01000193) >>> 0;
    return h;
  }

  // True when the frame is the title picture under some palette: one colour
  // per palette index, and not all of them black.
  function showsTitle(words, indices) {
    const colour = new Array(256).fill(undefined);
    let lit = false;
    for (let i = 0; i < words.length; ++i) {
      const c = colour[indices[i]];
      if (c === undefined) colour[indices[i]] = words[i];
      else if (c !== words[i]) return false;
      if ((words[i] & 0xffffff) !== 0) lit = true;
    }
    return lit;
  }

  function classify(words) {
    const h = hash(words);
    if (h in exactHashes) return 'picture:' + exactHashes[h];
    if (words.every((w) => (w & 0xffffff) === 0)) return 'black';
    for (const p in titleIndices) if (showsTitle(words, titleIndices[p])) return 'title:' + p;
    return 'other';
  }

  function look() {
    context.drawImage(canvas, 0, 0);
    return classify(new Uint32Array(context.getImageData(0, 0, 320, 200).data.buffer));
  }

  function watch() {
    if (pomelira.running()) {
      const what = look();
      if (what !== last) {
        last = what;
        log.push({ what, at: performance.now(), ...pomelira.read() });
      }
    }
    requestAnimationFrame(watch);
  }
  requestAnimationFrame(watch);
  window.canvasLog = log;
  window.canvasNow = look;
})
