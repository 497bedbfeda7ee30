// The one way every fatal condition ends the process: restore the display,
// tell the user, exit with code 0.
#pragma once

[[noreturn]] void FatalError(const char* text);

// What FatalError does after restoring the display. The program shows a
// message box and exits; tests install a sink that records the text and
// leaves by throwing. A sink must not return.
using FatalErrorSink = void (*)(const char* text);
FatalErrorSink SetFatalErrorSink(FatalErrorSink sink);
