// Lets a test observe FatalError: the text is recorded and FatalError leaves
// by throwing FatalErrorRaised instead of showing a box and exiting.
#pragma once
#include <string>

#include "shell/FatalError.h"

struct FatalErrorRaised {
  std::string text;
};

class FatalErrorTrap {
 public:
  FatalErrorTrap() : previous_(SetFatalErrorSink(Throw)) {}
  ~FatalErrorTrap() { SetFatalErrorSink(previous_); }
  FatalErrorTrap(const FatalErrorTrap&) = delete;
  FatalErrorTrap& operator=(const FatalErrorTrap&) = delete;

 private:
  static void Throw(const char* text) { throw FatalErrorRaised{text}; }
  FatalErrorSink previous_;
};
