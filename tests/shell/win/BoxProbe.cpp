// A child process for MessageBoxTest: it ends the way the program does, in
// one of two ways, and leaves its message box up for the test to inspect.
//   fatal    - the main window exists, then FatalError("Lock failed")
//   no-modes - the program's own start-up on a display that offers no mode
#include <cstring>

#include "launcher/DisplayModeCatalog.h"
#include "shell/FatalError.h"
#include "shell/win/ShellState.h"

// Stands in for the launcher's enumeration (this object is linked before the
// launcher library, so its definition is the one taken): no mode at all.
void BuildDisplayModeCatalog() { ResetDisplayModeCatalog(); }

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "fatal") == 0) {
    instanceHandle = GetModuleHandleA(nullptr);
    RegisterMainWindowClass();
    CreateMainWindow();
    FatalError("Lock failed");
  }
  if (argc == 2 && std::strcmp(argv[1], "no-modes") == 0) ExitProcess(static_cast<UINT>(RunPomelira()));
  return 99;
}
