# The two pieces of the shell that every layer below it uses, built before
# those layers: the run settings they read, and the fatal error path they may
# end through. Neither calls anything above it; the display hands FatalError
# its restore step when it changes the mode.

# RunSettings: plain words read by every layer; it calls nothing.
add_library(pomelira_run_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/RunSettings.cpp)

# FatalError and the platform's way of telling.
if(POMELIRA_WINDOWS)
  set(fatal_error_teller win/FatalErrorBox.cpp)
elseif(POMELIRA_WEB)
  set(fatal_error_teller web/FatalErrorInPage.cpp)
else()
  set(fatal_error_teller host/FatalErrorOnStderr.cpp)
endif()
add_library(pomelira_fatal_error STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FatalError.cpp ${CMAKE_CURRENT_LIST_DIR}/${fatal_error_teller})
if(POMELIRA_WINDOWS)
  target_link_libraries(pomelira_fatal_error PUBLIC user32)
endif()
