// The C++ runtime's exceptions, static guards and locks sit on the statically
// linked thread library, and that library times its waits with
// GetTickCount64, which Windows XP does not have: its loader would refuse the
// whole exe for that one import. Defining the import's address slot here, in
// an object linked into the exe itself, hands the library the same monotonic
// milliseconds from the performance counter, which every Windows has, and the
// import never enters the table. tests/imports checks the table after each
// build.
#include <windows.h>

namespace {

ULONGLONG WINAPI MillisecondsFromPerformanceCounter() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  const ULONGLONG ticks = static_cast<ULONGLONG>(count.QuadPart);
  const ULONGLONG perSecond = static_cast<ULONGLONG>(frequency.QuadPart);
  // Split so that ticks * 1000 cannot overflow after years of uptime.
  return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

}  // namespace

// The slot's name is the import library's: a leading underscore and the
// stdcall suffix on x86, the plain name on x64.
#if defined(__i386__)
#define POMELIRA_TICKCOUNT64_SLOT "__imp__GetTickCount64@0"
#else
#define POMELIRA_TICKCOUNT64_SLOT "__imp_GetTickCount64"
#endif

using TickCountFunction = ULONGLONG(WINAPI*)();
extern "C" {
extern const TickCountFunction gTickCount64Slot __asm__(POMELIRA_TICKCOUNT64_SLOT);
__attribute__((used)) const TickCountFunction gTickCount64Slot = MillisecondsFromPerformanceCounter;
}
