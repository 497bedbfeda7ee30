// The process's spine on the window thread: start-up in its fixed order, the
// message loop, and shutdown in reverse.
#include "assets/AssetBank.h"
#include "launcher/DisplayModeCatalog.h"
#include "launcher/win/Launcher.h"
#include "music/Bassmod.h"
#include "resources/ResourceIds.h"
#include "sequencer/win/SequencerThread.h"
#include "shell/MusicStartup.h"
#include "shell/RunSettings.h"
#include "shell/win/ShellState.h"
#include "video/win/DisplayDevice.h"

namespace {

HANDLE workerThread;
DWORD workerThreadId;   // stored, never read

void SetUpVideoOutput() {
  if (RunSettings.windowed.load() == 0) {
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(WS_POPUPWINDOW));
    SetUpFullscreen(mainWindow);
    SetWindowPos(mainWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    ShowCursor(FALSE);
  } else {
    SetUpWindowed(mainWindow);
    ShowCursor(TRUE);
  }
}

int RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

void ShutDown() {
  CloseHandle(workerThread);   // not waited for: its last act was WM_DEMO_ENDED
  BASSMOD_MusicFree();
  BASSMOD_Free();
  ShutDownDisplay();
}

}  // namespace

int RunPomelira() {
  instanceHandle = GetModuleHandleA(nullptr);
  GetCommandLineA();   // read, not interpreted
  RegisterMainWindowClass();
  CreateMainWindow();
  SetClientSize(320, 200);

  CreateDisplayDevice();
  BuildDisplayModeCatalog();
  if (DisplayModeCatalog.count == 0) {
    ReleaseDisplayObject();
    return MessageBoxA(nullptr, "No appropriate display modes found", "Error", MB_OK);
  }
  if (DialogBoxParamA(instanceHandle, MAKEINTRESOURCEA(IDD_SETUP), nullptr, SetupDialogProc, 0) == 0) {
    ReleaseDisplayObject();
    return 0;
  }

  SetUpVideoOutput();
  LoadOptionsMenu();
  ShowWindow(mainWindow, SW_SHOW);

  currentVolume = OpenMusicEngine(RunSettings.musicEnabled.load(), MusicModule);

  workerThread = CreateThread(nullptr, 0, SequencerThread, mainWindow, 0, &workerThreadId);
  const int exitCode = RunMessageLoop();
  ShutDown();
  return exitCode;
}
