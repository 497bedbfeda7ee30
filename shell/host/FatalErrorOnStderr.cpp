// The host has no window to own a box: the text goes to standard error.
#include <cstdio>
#include <cstdlib>

#include "shell/FatalError.h"

void TellFatalError(const char* text) {
  std::fprintf(stderr, "Pomelira/bLIX: %s\n", text);
  std::_Exit(0);
}
