#include "shell/FatalError.h"

#include <cstdlib>

#include "video/Video.h"

namespace {
FatalErrorSink currentSink = TellFatalError;
}  // namespace

FatalErrorSink SetFatalErrorSink(FatalErrorSink sink) {
  FatalErrorSink previous = currentSink;
  currentSink = sink;
  return previous;
}

void FatalError(const char* text) {
  RestoreVideoMode();
  currentSink(text);
  std::_Exit(0);   // a sink that returns still ends the run, with code 0
}
