// The page as the viewer meets it: the program unpacked from the page
// itself, the start panel, the demo with its keys and mouse, and after the
// end the way to watch again. Nothing is fetched: the page works from disk.
'use strict';

const elements = Object.fromEntries(
  ['setup', 'setup-form', 'loading', 'loading-text', 'fatal', 'ended', 'again', 'options', 'stage', 'screen',
   'scale', 'aspect', 'fullscreen', 'fullscreen-label', 'music', 'loop', 'start', 'sign', 'bar', 'no-sound', 'no-sound-text', 'retry-sound', 'close-no-sound']
    .map((id) => [id, document.getElementById(id)]));

// The key codes the program knows (the Windows ones), by what they do.
const kProgramKeys = { quit: 27, pause: 80, mute: 77, louder: 107, quieter: 109 };
// The browser's keys, by code, for what the program does.
const kKeyControls = {
  Escape: 'quit', Pause: 'pause', KeyP: 'pause', KeyM: 'mute', NumpadAdd: 'louder', NumpadSubtract: 'quieter',
};
// Both mouse buttons, as MouseEvent.buttons has them.
const kBothButtons = 3;
// What the program reports, by its number (shell/web/PageCalls.cpp).
const kReadings = ['shownPicture', 'cuesShown', 'passesStarted', 'fading', 'paused', 'volume', 'muted', 'running',
  'cueLags', 'cuesBeforeMusic', 'songPosition', 'cueLagPass', 'previousPassCueLags'];

let running = false;
let lastChoices = null;

function show(...visible) {
  for (const id of ['setup', 'loading', 'ended', 'stage']) elements[id].hidden = !visible.includes(id);
}

// A panel opens at its top: on a short screen, focusing its button would
// scroll the heading and options away. Enter still presses the button.
function focusAtTop(button) {
  window.scrollTo(0, 0);
  button.focus({ preventScroll: true });
}

const video = PageVideo(elements.screen, elements.stage);
const sign = PageSign(elements.sign);

var Module = {
  page: {
    video,
    sound: null,   // set below, once Module exists
    fatal(text) {
      running = false;
      // The program has stopped; its sound must not play on under the message.
      Module.page.sound.close();
      elements.fatal.textContent = 'Pomelira/bLIX: ' + text;
      elements.fatal.hidden = false;
      elements['loading-text'].hidden = true;
      show('loading');
    },
  },
  // The program is in the page, gzip-compressed and in base64.
  instantiateWasm(imports, receive) {
    const packed = Uint8Array.from(atob(document.getElementById('program').textContent.trim()), (c) => c.charCodeAt(0));
    new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receive(result.instance, result.module))
      .catch((error) => Module.page.fatal('the program cannot start in this browser (' + error.message + ')'));
    return {};
  },
  onRuntimeInitialized() {
    show('setup');
    focusAtTop(elements.start);
  },
};
// The notice says sound is missing while the demo plays on; it can be closed
// (on a small screen it covers part of the picture), leaves by itself when
// sound comes back, and says what came of trying again.
let soundTries = 0;
function sayNoSound(text) {
  elements['no-sound-text'].textContent = text;
  elements['retry-sound'].disabled = false;
  elements['no-sound'].hidden = false;
}
Module.page.sound = PageSound(Module, {
  onStuck() {
    if (running) sayNoSound(soundTries > 0 ? 'Still no sound; the demo plays on without it.' : 'No sound; the demo plays on without it.');
  },
  onRunning() {
    soundTries = 0;
    elements['no-sound'].hidden = true;
  },
});
elements['retry-sound'].addEventListener('click', () => {
  ++soundTries;
  elements['no-sound-text'].textContent = 'Trying again\u2026';
  elements['retry-sound'].disabled = true;
  Module.page.sound.retry();
});
elements['close-no-sound'].addEventListener('click', () => { elements['no-sound'].hidden = true; });

// The volume keys of the main row, by the character they type, so that they
// are found on any keyboard layout; the keypad's go by their code. With Ctrl
// or Cmd they stay the browser's zoom.
function mainRowVolume(event) {
  if (event.location === KeyboardEvent.DOM_KEY_LOCATION_NUMPAD || event.ctrlKey || event.metaKey || event.altKey) {
    return null;
  }
  if (event.key === '-' || event.key === '_') return 'quieter';
  if (event.key === '+' || event.key === '=') return 'louder';
  return null;
}

function readProgram() {
  return Object.fromEntries(kReadings.map((name, i) => [name, Module._pomeliraRead(i)]));
}

// What the sign says after a control; nothing for the music's controls with
// Music off, where they do nothing (as in the window's menu).
function signFor(name, state) {
  if (name === 'pause') return state.paused ? 'Paused' : 'Playing';
  if (!lastChoices.music) return null;
  if (name === 'mute') return state.muted ? 'Muted' : 'Sound on';
  if (name === 'louder' || name === 'quieter') return `Volume ${state.volume}` + (state.muted ? ' (muted)' : '');
  return null;
}

function updateBar(state) {
  elements.bar.querySelector('[data-control=pause]').textContent = state.paused ? 'Resume' : 'Pause';
  elements.bar.querySelector('[data-control=mute]').textContent = state.muted ? 'Unmute' : 'Mute';
}

// One way in for the keys and the touch bar.
function control(name) {
  if (!running) return;
  if (name === 'fullscreen') {
    toggleFullscreen();
    return;
  }
  Module._pomeliraKey(kProgramKeys[name]);
  const state = readProgram();
  updateBar(state);
  const text = signFor(name, state);
  if (text) sign.show(text);
}

const touch = PageTouch(elements.stage, elements.bar, {
  onControl: control,
  onTwoFingers() { if (running) Module._pomeliraMouse(kBothButtons); },
});

// Some browsers (a phone's Safari) have no fullscreen for a page element:
// there the panel says so and the bar has no button for it.
const canFullscreen = document.fullscreenEnabled === true && typeof elements.stage.requestFullscreen === 'function';
if (!canFullscreen) {
  elements.fullscreen.checked = false;
  elements.fullscreen.disabled = true;
  elements['fullscreen-label'].append(' (not in this browser)');
  elements.bar.querySelector('[data-control=fullscreen]').hidden = true;
}

function toggleFullscreen() {
  if (!canFullscreen) return;
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else elements.stage.requestFullscreen().then(keepEscape, () => {});
}

// In fullscreen the browser takes Esc to leave it; where it lets a page
// keep the key, Esc quits the demo as it does everywhere else (holding it
// still leaves fullscreen).
function keepEscape() {
  if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
}

function startDemo(choices) {
  lastChoices = choices;
  touch.hide();
  sign.hide();
  elements['no-sound'].hidden = true;
  updateBar({ paused: 0, muted: 0 });
  show('stage');
  video.configure(choices.scale, choices.aspect);
  if (choices.fullscreen && !document.fullscreenElement) toggleFullscreen();
  running = true;
  // The music may start only now, inside the click: the program opens its
  // sound before its first wait.
  let played;
  try {
    played = Promise.resolve(Module.ccall('pomeliraPlay', null, ['number', 'number'],
      [choices.music ? 1 : 0, choices.loop ? 1 : 0], { async: true }));
  } catch (error) {
    played = Promise.reject(error);
  }
  played.then(demoEnded, demoFailed);
}

function demoEnded() {
  if (!running) return;
  running = false;
  if (document.fullscreenElement) document.exitFullscreen();
  show('ended');
  focusAtTop(elements.again);
}

// A fatal error has already said why and stopped the program; anything else
// that stops it is said here rather than leaving a dead picture.
function demoFailed(error) {
  if (!running) return;
  if (document.fullscreenElement) document.exitFullscreen();
  Module.page.fatal('the demo stopped (' + (error && error.message ? error.message : error) + ')');
}

elements['setup-form'].addEventListener('submit', (event) => {
  event.preventDefault();
  startDemo({
    scale: Number(elements.scale.value), aspect: elements.aspect.checked, fullscreen: elements.fullscreen.checked,
    music: elements.music.checked, loop: elements.loop.checked,
  });
});
elements.again.addEventListener('click', () => startDemo(lastChoices));
elements.options.addEventListener('click', () => { show('setup'); focusAtTop(elements.start); });

document.addEventListener('keydown', (event) => {
  if (!running) return;
  if (event.repeat) {
    // A held key acts once: its auto-repeat would flip pause or mute back
    // and forth and leave it wherever the key happened to be let go.
    if (event.code === 'KeyF' || event.code === 'KeyA' || event.code in kKeyControls || mainRowVolume(event)) {
      event.preventDefault();
    }
    return;
  }
  if (event.code === 'KeyF') {
    toggleFullscreen();
  } else if (event.code === 'KeyA') {
    lastChoices.aspect = !lastChoices.aspect;
    video.configure(lastChoices.scale, lastChoices.aspect);
  } else if (event.code in kKeyControls) {
    control(kKeyControls[event.code]);
  } else if (mainRowVolume(event)) {
    control(mainRowVolume(event));
  } else {
    return;
  }
  event.preventDefault();
});
elements.stage.addEventListener('mousedown', (event) => {
  if (running && !elements.bar.contains(event.target)) Module._pomeliraMouse(event.buttons);
});
elements.stage.addEventListener('contextmenu', (event) => event.preventDefault());

// What the page is doing, for tools and tests that drive it from outside.
window.pomelira = {
  read: readProgram,
  // The cue lags of the pass being played (of the last, once the run ended),
  // or with 'previous' of the complete pass before it in a looping run;
  // read('cueLagPass') says which pass the first is.
  cueLagsMs(pass = 'current') {
    const previous = pass === 'previous' ? 1 : 0;
    const count = Module._pomeliraRead(kReadings.indexOf(previous ? 'previousPassCueLags' : 'cueLags'));
    return Array.from({ length: count }, (_, n) => Module._pomeliraCueLag(n, previous));
  },
  sound: () => Module.page.sound.observe(),
  running: () => running,
};
