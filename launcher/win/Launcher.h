// The launcher's Windows side: mode enumeration and the setup dialog.
#pragma once
#include <windows.h>

// Fills DisplayModeCatalog from DisplayDevice.directDraw.
void BuildDisplayModeCatalog();
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
