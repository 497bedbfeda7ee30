// The launcher's Windows side: mode enumeration and the setup dialog.
#pragma once
#include <windows.h>
#include <ddraw.h>

// Fills DisplayModeCatalog from DisplayDevice.directDraw.
void BuildDisplayModeCatalog();
// The enumeration callback: one call per mode the driver reports.
HRESULT WINAPI AddDisplayMode(LPDDSURFACEDESC2 description, LPVOID context);
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Where the "Web" button leads.
inline constexpr char kGroupWebPage[] = "http://www.example.com/blix/";
