// The short sign in the corner of the picture that answers pause, mute and
// the volume keys: shown at once, then faded out. Nothing else ever stands
// over the picture while the demo plays.
'use strict';

function PageSign(element) {
  const kShowMs = 1200;
  let timer = 0;
  return {
    show(text) {
      element.textContent = text;
      element.classList.add('shown');
      clearTimeout(timer);
      timer = setTimeout(() => element.classList.remove('shown'), kShowMs);
    },
    hide() {
      clearTimeout(timer);
      element.classList.remove('shown');
    },
  };
}
