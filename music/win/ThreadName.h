// Names the calling thread for debuggers and for tools that read the
// process's threads (under Wine the name reaches /proc/PID/task/TID/comm).
// Looked up at run time: the call exists from Windows 10 1607 on.
#pragma once
#include <windows.h>

inline void NameThisThread(const wchar_t* name) {
  using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  auto set = reinterpret_cast<SetThreadDescriptionFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set != nullptr) set(GetCurrentThread(), name);
}
