#include "shell/FatalError.h"

#include <cstdio>
#include <cstdlib>

#include "video/Video.h"

#ifdef _WIN32
void ShowFatalErrorBox(const char* text);   // shell/win: the message box, then ExitProcess(0)
#endif

namespace {

#ifdef _WIN32
FatalErrorSink currentSink = ShowFatalErrorBox;
#else
void PrintAndExit(const char* text) {
  std::fprintf(stderr, "Pomelira/bLIX: %s\n", text);
  std::_Exit(0);
}
FatalErrorSink currentSink = PrintAndExit;
#endif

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
