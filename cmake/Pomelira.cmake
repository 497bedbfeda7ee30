# Project-wide settings and the few helpers every folder uses.

option(POMELIRA_SANITIZE "Build the host code with ASan and UBSan" OFF)

if(WIN32)
  set(POMELIRA_WINDOWS ON)
  enable_language(RC)
  # The oldest systems the exes load on are Windows XP SP3 (x86, NT 5.1) and
  # XP x64 / Server 2003 (x64, NT 5.2, where the x64 subsystem starts): the
  # headers then declare nothing newer, and the image headers say so. Staying
  # below 6.0 also keeps the window frame metrics the exes always had.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(nt_minor 1)
  else()
    set(nt_minor 2)
  endif()
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x050${nt_minor})
  add_link_options(-Wl,--major-os-version,5 -Wl,--minor-os-version,${nt_minor}
    -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,${nt_minor})
  # One self-contained exe: no libgcc/libstdc++/winpthread DLLs to ship.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(POMELIRA_WINDOWS OFF)
endif()
if(EMSCRIPTEN)
  set(POMELIRA_WEB ON)
  # The worker leaves through an exception from any depth; emscripten
  # ignores exceptions unless told otherwise.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
else()
  set(POMELIRA_WEB OFF)
endif()

include_directories(${PROJECT_SOURCE_DIR})
add_compile_options(-Wall -Wextra)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-O2)
endif()

if(POMELIRA_SANITIZE AND NOT POMELIRA_WINDOWS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)

# ./run builds only what a viewer watches: without the tests it needs no
# GoogleTest, browsers or test tools installed.
option(POMELIRA_TESTS "Build the tests (GoogleTest, the browsers' driver)" ON)

# GoogleTest: the host uses the distribution's build; the Windows targets
# build Debian's googletest sources with the -posix cross compiler.
if(NOT POMELIRA_TESTS)
  # Nothing: no test is added.
elseif(POMELIRA_WINDOWS AND CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/harness/wine-run)
elseif(POMELIRA_WEB)
  # The browser's tests drive the page from outside; no unit tests in wasm.
elseif(POMELIRA_WINDOWS)
  # Native Windows build (MSYS2): the tests run directly.
  find_package(GTest REQUIRED)
else()
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
endif()

# pomelira_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>])
# One GoogleTest executable, registered as one ctest test; on the Windows
# targets it runs under Wine through the emulator.
function(pomelira_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels unit ${T_LABELS})
  if(POMELIRA_WINDOWS)
    list(APPEND labels wine)
    # One Wine prefix is shared: Windows-side tests take turns.
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK wineprefix)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()

# pomelira_script_test(NAME <name> SCRIPT <file> [ARGS <args...>] [LABELS ...] [TIMEOUT s])
# A bash test (end-to-end under Wine and Xvfb, or a tool run on the host).
function(pomelira_script_test)
  cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_test(NAME ${T_NAME} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(POMELIRA_WINDOWS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK wineprefix)
  endif()
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt, so that
# a new test area or tool needs no edit of a shared file.
function(pomelira_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
