// The page has no message box of its own: the text goes into the page, and
// the run stops where it is.
#include <emscripten.h>

#include "shell/FatalError.h"

extern "C" void pomeliraFatal(const char* text);

void TellFatalError(const char* text) {
  pomeliraFatal(text);
  emscripten_force_exit(0);
}
