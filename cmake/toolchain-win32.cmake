set(POMELIRA_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Every x86 Windows since 8 requires SSE2. With it the 32-bit build takes the
# mixer's SSE2 path and does its float arithmetic in SSE registers, as the
# 64-bit build and the tests do, instead of an x87 path that nothing here can
# run.
# Windows promises 4-byte stack alignment where it calls in (thread starts,
# window and dialog procedures, callbacks), while SSE spills need 16. Telling
# the compiler to expect only 4 everywhere makes every function that needs
# more realign its own frame, however it was reached: no entry point can be
# forgotten, including the runtime's own thread trampolines.
# tests/win32code checks the result after each build.
set(POMELIRA_WIN32_CODE_FLAGS "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_C_FLAGS_INIT "${POMELIRA_WIN32_CODE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${POMELIRA_WIN32_CODE_FLAGS}")
