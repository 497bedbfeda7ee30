// The program's calls out to the page (emscripten --js-library). Each one
// hands over to Module.page, which web/page-main.js sets up before the program
// starts; here only what needs the program's memory or asyncify.
mergeInto(LibraryManager.library, {
  pomeliraCanvasPut: function (rgba) {
    Module.page.video.put(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
  },
  pomeliraCanvasClear: function () {
    Module.page.video.clear();
  },
  // The vertical blank: the worker sleeps until the browser's next frame.
  pomeliraWaitAnimationFrame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.video.afterNextFrame(wakeUp);
    });
  },
  pomeliraAudioOpen: function (rate, silent) {
    return Module.page.sound.open(rate, silent !== 0) ? 1 : 0;
  },
  pomeliraAudioClose: function () {
    Module.page.sound.close();
  },
  pomeliraAudioHeardFrames: function () {
    return Module.page.sound.heardFrames();
  },
  pomeliraFatal: function (text) {
    Module.page.fatal(UTF8ToString(text));
  },
});
