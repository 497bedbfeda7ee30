# The browser build: Debian's emscripten. Its compiler driver runs on node and
# needs NODE_PATH (set by the "web" presets); ports are never fetched, so the
# program uses only emscripten.h, html5.h and our own JavaScript.
set(POMELIRA_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "emscripten's installation")
include(${POMELIRA_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
