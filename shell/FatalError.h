// The one way every fatal condition ends the process: restore the display,
// tell the user, exit with code 0.
#pragma once

[[noreturn]] void FatalError(const char* text);

// How to put the desktop's display mode back. A display that changes the
// mode registers its step when it does; FatalError runs it first, so that
// the box is shown on the desktop the user had. Null: nothing to restore.
using DisplayRestoreStep = void (*)();
void SetFatalErrorRestoreStep(DisplayRestoreStep step);

// What FatalError does after restoring the display. The program tells the
// user in its platform's way (TellFatalError) and exits; tests install a sink
// that records the text and leaves by throwing. A sink must not return.
using FatalErrorSink = void (*)(const char* text);
FatalErrorSink SetFatalErrorSink(FatalErrorSink sink);

// The platform's own way of telling, linked in from shell/<platform>/:
// Windows shows the message box, the host prints to standard error.
void TellFatalError(const char* text);
