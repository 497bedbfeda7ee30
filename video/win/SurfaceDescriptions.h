// The two surface description records, shared by the set-up (which creates
// the surfaces with them) and the conversion (which locks with the second).
#pragma once
#include <windows.h>
#include <ddraw.h>

extern DDSURFACEDESC2 primaryDescription;
extern DDSURFACEDESC2 offscreenDescription;

#ifndef _WIN64
// The sizes the 32-bit system was built around; wider pointers make the
// 64-bit records larger, and dwSize always carries the real size.
static_assert(sizeof(DDSURFACEDESC2) == 124);
static_assert(sizeof(DDCAPS) == 380);
static_assert(sizeof(DDBLTFX) == 100);
#endif
