// The demo by touch: a tap on the picture shows a small bar of controls
// over it, which hides itself after a while (another tap hides it at once);
// two fingers together are both mouse buttons, which show the hidden
// picture. A mouse or a pen never brings the bar up.
'use strict';

function PageTouch(stage, bar, { onControl, onTwoFingers }) {
  const kShowMs = 4000;
  const fingers = new Set();
  let twoFingers = false;
  let hideTimer = 0;

  function hide() {
    clearTimeout(hideTimer);
    bar.hidden = true;
  }

  function show() {
    bar.hidden = false;
    clearTimeout(hideTimer);
    hideTimer = setTimeout(hide, kShowMs);
  }

  stage.addEventListener('pointerdown', (event) => {
    // The bar's buttons and the page's notices take their own taps.
    if (event.pointerType !== 'touch' || event.target.closest('button')) return;
    fingers.add(event.pointerId);
    if (fingers.size === 2) {
      twoFingers = true;
      onTwoFingers();
    }
  });

  // A tap ends when its last finger lifts on the stage; a gesture of two is no tap.
  function lift(event) {
    if (!fingers.delete(event.pointerId) || fingers.size > 0) return;
    if (!twoFingers) {
      if (bar.hidden) show();
      else hide();
    }
    twoFingers = false;
  }
  stage.addEventListener('pointerup', lift);
  // A finger whose lift the stage never hears of (the browser took the
  // gesture over, the finger ended outside the stage, the page lost the
  // pointer) is forgotten, or every later tap would count as a second finger.
  function forget(event) {
    if (fingers.delete(event.pointerId) && fingers.size === 0) twoFingers = false;
  }
  for (const type of ['pointercancel', 'lostpointercapture']) stage.addEventListener(type, forget);
  addEventListener('pointerup', forget);
  addEventListener('pointercancel', forget);
  function forgetAll() {
    fingers.clear();
    twoFingers = false;
  }
  addEventListener('blur', forgetAll);
  addEventListener('pagehide', forgetAll);
  document.addEventListener('visibilitychange', () => { if (document.hidden) forgetAll(); });

  bar.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-control]');
    if (!button) return;
    onControl(button.dataset.control);
    if (!bar.hidden) show();   // the bar stays while it is being used
  });

  return { hide };
}
