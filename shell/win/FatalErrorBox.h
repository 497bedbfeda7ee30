// The fatal-error box is owned by the main window; the shell hands the window
// down as soon as it exists (no owner before that).
#pragma once
#include <windows.h>

void SetFatalErrorBoxOwner(HWND owner);
