// The page's display: the program hands over each converted 320x200 frame
// and the canvas keeps it. It is scaled by a whole number of device pixels
// per picture pixel and placed on the device pixel grid, so that every
// picture pixel is the same square of screen pixels at any display scaling
// (or stretched to 4:3, as the windowed demo's aspect option does).
'use strict';

// The largest whole number of device pixels per picture column with which a
// picture of 320 x `rows` fits into the device pixels given (at least 1).
function largestWholeScale(deviceWidth, deviceHeight, rows) {
  return Math.max(1, Math.min(Math.floor(deviceWidth / 320), Math.floor(deviceHeight / rows)));
}

// Device pixels in a length of CSS pixels; the product of two binary
// fractions such as 1.1 x 1280 can fall a hair short of the whole number.
function devicePixels(cssPixels, ratio) {
  return Math.floor(cssPixels * ratio + 1e-6);
}

function PageVideo(canvas, stage) {
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(320, 200);
  let scaleChoice = 0;
  let aspect = false;

  // A chosen scale (1x, 2x, ...) means about that many CSS pixels per picture
  // pixel, rounded to whole device pixels.
  function scaleFor(fit, ratio) {
    const full = document.fullscreenElement === stage;
    if (full || scaleChoice === 0) return fit;
    return Math.min(fit, Math.max(1, Math.round(scaleChoice * ratio)));
  }

  // The canvas is sized in device pixels and shrunk to CSS pixels by a
  // transform: a length such as 1600 device pixels at ratio 3 (533.33 CSS
  // pixels) has no exact CSS length in a layout engine's fixed-point units,
  // and a box off by a fraction draws some picture columns a pixel narrower.
  // A transform is applied in floating point and keeps the whole numbers.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const box = stage.getBoundingClientRect();
    const deviceWidth = devicePixels(box.width || innerWidth, ratio);
    const deviceHeight = devicePixels(box.height || innerHeight, ratio);
    const rows = aspect ? 240 : 200;
    const scale = scaleFor(largestWholeScale(deviceWidth, deviceHeight, rows), ratio);
    const width = 320 * scale, height = rows * scale;
    const left = Math.floor((deviceWidth - width) / 2), top = Math.floor((deviceHeight - height) / 2);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.transform = `translate(${left / ratio}px, ${top / ratio}px) scale(${1 / ratio})`;
  }

  // The ratio changes without a resize when the window moves to a screen of
  // another scaling; a query for the present ratio says when it stops holding.
  function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      layout();
      watchRatio();
    }, { once: true });
  }

  addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  watchRatio();

  return {
    configure(scale, fourThree) {
      scaleChoice = scale;
      aspect = fourThree;
      layout();
    },
    layout,
    put(rgba) {
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
    },
    clear() {
      context.fillStyle = '#000';
      context.fillRect(0, 0, 320, 200);
    },
    // The vertical blank. A hidden page gets no animation frames, so a timer
    // stands in for them there and the demo keeps its place in the music.
    afterNextFrame(wakeUp) {
      let woken = false;
      const once = () => { if (!woken) { woken = true; wakeUp(); } };
      requestAnimationFrame(once);
      if (document.hidden) setTimeout(once, 16);
    },
  };
}
