// The page's display: the program hands over each converted 320x200 frame;
// the canvas keeps it and CSS scales it by whole numbers with crisp pixels
// (or to 4:3, as the windowed demo's aspect option does).
'use strict';

function PageVideo(canvas, stage) {
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(320, 200);
  let scaleChoice = 0;
  let aspect = false;

  function largestFit(width, height) {
    const rows = aspect ? 240 : 200;
    return Math.max(1, Math.min(Math.floor(width / 320), Math.floor(height / rows)));
  }

  function layout() {
    const full = document.fullscreenElement === stage;
    const fit = largestFit(stage.clientWidth || innerWidth, stage.clientHeight || innerHeight);
    const scale = full || scaleChoice === 0 ? fit : Math.min(scaleChoice, fit);
    canvas.style.width = 320 * scale + 'px';
    canvas.style.height = (aspect ? 240 : 200) * scale + 'px';
  }

  addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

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
