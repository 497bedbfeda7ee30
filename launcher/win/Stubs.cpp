// Placeholder launcher until the catalogue and the dialog land: no modes.
#include "launcher/DisplayModeCatalog.h"
#include "launcher/win/Launcher.h"

DisplayModeCatalogRecord DisplayModeCatalog;

void SortDisplayModeCatalog() {}
void BuildDisplayModeCatalog() { DisplayModeCatalog.count = 0; }
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) EndDialog(dialog, 0);
  return FALSE;
}
