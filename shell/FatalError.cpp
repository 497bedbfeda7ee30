#include "shell/FatalError.h"

#include <atomic>
#include <cstdlib>

namespace {
FatalErrorSink currentSink = TellFatalError;
// Set by the window thread, read by whichever thread fails.
std::atomic<DisplayRestoreStep> restoreStep{nullptr};
}  // namespace

void SetFatalErrorRestoreStep(DisplayRestoreStep step) { restoreStep.store(step); }

FatalErrorSink SetFatalErrorSink(FatalErrorSink sink) {
  FatalErrorSink previous = currentSink;
  currentSink = sink;
  return previous;
}

void FatalError(const char* text) {
  if (DisplayRestoreStep step = restoreStep.load()) step();
  currentSink(text);
  std::_Exit(0);   // a sink that returns still ends the run, with code 0
}
