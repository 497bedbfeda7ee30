// The launcher dialog: fills RunSettings from the user's choices.
#include <cstring>

#include <windows.h>
#include <shellapi.h>

#include "launcher/DisplayModeCatalog.h"
#include "launcher/SetupChoices.h"
#include "launcher/win/Launcher.h"
#include "resources/ResourceIds.h"
#include "shell/RunSettings.h"

namespace {

constexpr UINT kPathBytes = 128;
constexpr char kNotepad[] = "\\notepad.exe";
constexpr char kNfoFile[] = "Pomelira32.nfo";

struct DialogControls {
  HWND resolutionList, depthList, rateList, stretchBox, fullscreenBox, note, fullscreenGroup;
};

DialogControls LookUpControls(HWND dialog) {
  return {GetDlgItem(dialog, IDC_RESOLUTION_LIST), GetDlgItem(dialog, IDC_DEPTH_LIST),
          GetDlgItem(dialog, IDC_RATE_LIST),       GetDlgItem(dialog, IDC_STRETCH),
          GetDlgItem(dialog, IDC_FULLSCREEN),      GetDlgItem(dialog, IDC_NOTE),
          GetDlgItem(dialog, IDC_FULLSCREEN_GROUP)};
}

std::uint32_t IsTicked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

std::uint32_t SelectedEntry(HWND list) {
  const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
  return selected < 0 ? 0u : static_cast<std::uint32_t>(selected);
}

void EmptyList(HWND list) {
  for (LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0); n > 0; --n) SendMessageA(list, CB_DELETESTRING, 0, 0);
}

void AddNumberEntry(HWND list, std::uint32_t value, const char* unit) {
  char text[16];
  FormatDecimal(static_cast<std::int32_t>(value), text);
  AppendStrings(1, text, unit);
  SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

const DisplayModeEntry& SelectedRow(const DialogControls& controls) {
  return DisplayModeCatalog.rows[SelectedEntry(controls.resolutionList)];
}

void OnResolutionChange(const DialogControls& controls) {
  EmptyList(controls.depthList);
  EmptyList(controls.rateList);
  const std::uint32_t row = SelectedEntry(controls.resolutionList);
  const DisplayModeEntry& entry = DisplayModeCatalog.rows[row];
  EnableWindow(controls.stretchBox, entry.needsStretch == 1);
  for (std::uint32_t i = 0; i < entry.depthCount; ++i) AddNumberEntry(controls.depthList, entry.depths[i], " bit");
  SendMessageA(controls.depthList, CB_SETCURSEL, 0, 0);
  for (std::uint32_t i = 0; i < entry.refreshCount; ++i) AddNumberEntry(controls.rateList, entry.refreshRates[i], " Hz");
  SendMessageA(controls.rateList, CB_SETCURSEL, 0, 0);
  const SlotSelection preferred = PreferredSlots(row);
  SendMessageA(controls.rateList, CB_SETCURSEL, preferred.rateSlot, 0);
  SendMessageA(controls.depthList, CB_SETCURSEL, preferred.depthSlot, 0);
}

void OnInitDialog(HWND dialog, const DialogControls& controls) {
  for (int id : {IDC_FULLSCREEN, IDC_STRETCH, IDC_MUSIC}) CheckDlgButton(dialog, id, BST_CHECKED);
  ResetSetupPreferences();
  SortDisplayModeCatalog();
  for (std::uint32_t row = 0; row < DisplayModeCatalog.count; ++row) {
    SendMessageA(controls.resolutionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayModeCatalog.rows[row].label));
  }
  SendMessageA(controls.resolutionList, CB_SETCURSEL, 0, 0);
  SendMessageA(controls.resolutionList, CB_SETCURSEL, OpeningRow(), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESOLUTION_LIST, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(controls.resolutionList));
  EnableWindow(controls.stretchBox, SelectedRow(controls).needsStretch == 1);
  RunSettings.loopDemo.store(IsTicked(dialog, IDC_LOOP));
  RunSettings.stretchToFit.store(IsTicked(dialog, IDC_STRETCH));
  RunSettings.musicEnabled.store(IsTicked(dialog, IDC_MUSIC));
}

void OnFullscreenClicked(HWND dialog, const DialogControls& controls) {
  const bool fullscreen = IsTicked(dialog, IDC_FULLSCREEN) == 1;
  for (HWND control : {controls.resolutionList, controls.depthList, controls.rateList, controls.note,
                       controls.fullscreenGroup}) {
    EnableWindow(control, fullscreen);
  }
  EnableWindow(controls.stretchBox, fullscreen && SelectedRow(controls).needsStretch == 1);
  RunSettings.windowed.store(fullscreen ? 0 : 1);
}

// Notepad from the Windows directory. When the directory and the program
// name do not fit the buffer together, nothing is launched.
void OpenNfo(HWND dialog) {
  char path[kPathBytes];
  const UINT length = GetWindowsDirectoryA(path, kPathBytes);
  if (length == 0 || length + sizeof kNotepad > kPathBytes) return;
  std::memcpy(path + length, kNotepad, sizeof kNotepad);
  ShellExecuteA(dialog, nullptr, path, kNfoFile, nullptr, SW_SHOWNORMAL);
}

void OnRunDemo(HWND dialog, const DialogControls& controls) {
  ApplyModeChoice(SelectedEntry(controls.resolutionList), SelectedEntry(controls.depthList),
                  SelectedEntry(controls.rateList));
  EndDialog(dialog, 1);
}

void OnCommand(HWND dialog, const DialogControls& controls, WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return;   // menus, accelerators and Escape's cancel
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == CBN_SELCHANGE) {
    const DisplayModeEntry& entry = SelectedRow(controls);
    if (id == IDC_RESOLUTION_LIST) OnResolutionChange(controls);
    if (id == IDC_DEPTH_LIST) SetupPreferences.preferredDepth = entry.depths[SelectedEntry(controls.depthList)];
    if (id == IDC_RATE_LIST) SetupPreferences.preferredRefreshRate = entry.refreshRates[SelectedEntry(controls.rateList)];
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_LOOP: RunSettings.loopDemo.store(IsTicked(dialog, id)); break;
    case IDC_STRETCH: RunSettings.stretchToFit.store(IsTicked(dialog, id)); break;
    case IDC_MUSIC: RunSettings.musicEnabled.store(IsTicked(dialog, id)); break;
    case IDC_FULLSCREEN: OnFullscreenClicked(dialog, controls); break;
    case IDC_INFO: OpenNfo(dialog); break;
    case IDC_WEB: ShellExecuteA(dialog, nullptr, kGroupWebPage, nullptr, nullptr, SW_SHOWNORMAL); break;
    case IDC_EXIT: EndDialog(dialog, 0); break;
    case IDC_RUN_DEMO: OnRunDemo(dialog, controls); break;
    default: break;
  }
}

}  // namespace

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const DialogControls controls = LookUpControls(dialog);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, controls); return TRUE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_COMMAND: OnCommand(dialog, controls, wParam, lParam); return TRUE;
    default: return FALSE;
  }
}
