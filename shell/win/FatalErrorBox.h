// The fatal-error box is owned by the main window when raised on the window's
// own thread; the shell hands the window down as soon as it exists (no owner
// before that). Once the box is dismissed the process ends with code 0.
#pragma once
#include <windows.h>

void SetFatalErrorBoxOwner(HWND owner);
