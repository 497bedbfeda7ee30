#include "resources/ResourceIds.h"
#include "shell/RunSettings.h"
#include "shell/win/ShellState.h"

void LoadOptionsMenu() {
  HMENU menuBar = LoadMenuA(instanceHandle, MAKEINTRESOURCEA(IDM_OPTIONS));
  optionsMenu = GetSubMenu(menuBar, 0);
  if (RunSettings.musicEnabled.load() == 0) {
    for (UINT id : {IDC_MUTE, IDC_VOLUME_UP, IDC_VOLUME_DOWN}) EnableMenuItem(optionsMenu, id, MF_BYCOMMAND | MF_GRAYED);
  }
}
