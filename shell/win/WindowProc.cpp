// The main window procedure: keys, mouse, popup-menu commands and the
// worker's requests. The popup menu doubles as the store of the toggles: a
// command reads its own check mark, a key reads the gray mark of its command.
#include "shell/win/WindowProc.h"

#include <algorithm>
#include <iterator>


#include "music/Bassmod.h"
#include "resources/ResourceIds.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/PauseAnswer.h"
#include "shell/RunSettings.h"
#include "shell/VolumeStep.h"
#include "shell/win/ShellState.h"
#include "video/Video.h"
#include "video/win/DisplayDevice.h"

ViewStateRecord ViewState;

void ResetViewState() { ViewState = {}; }

namespace {

constexpr LONG kFrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

bool Windowed() { return RunSettings.windowed.load() == 1; }
bool Fullscreen() { return RunSettings.windowed.load() == 0; }

bool IsChecked(UINT id) { return (GetMenuState(optionsMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
bool IsEnabled(UINT id) { return (GetMenuState(optionsMenu, id, MF_BYCOMMAND) & MF_GRAYED) == 0; }
void SetCheck(UINT id, bool on) { CheckMenuItem(optionsMenu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }
void SetEnabled(UINT id, bool on) { EnableMenuItem(optionsMenu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
void SendCommand(UINT id) { SendMessageA(mainWindow, WM_COMMAND, id, 0); }

// --- Window shape ------------------------------------------------------------

void ToggleFrameStyles() {
  SetWindowLongA(mainWindow, GWL_STYLE, GetWindowLongA(mainWindow, GWL_STYLE) ^ kFrameStyles);
  SetWindowPos(mainWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void EnterBorderlessView() {
  ToggleFrameStyles();
  if (!IsZoomed(mainWindow)) {
    ViewState.wasMaximized = 0;
    ShowWindow(mainWindow, SW_MAXIMIZE);
  } else {
    // Restore and maximise again so that the maximised window is laid out without frame.
    ViewState.wasMaximized = 1;
    ShowWindow(mainWindow, SW_RESTORE);
    ShowWindow(mainWindow, SW_MAXIMIZE);
  }
  ViewState.forcedTopmost = 0;
  if (!IsChecked(IDC_ALWAYS_ON_TOP)) {
    ViewState.forcedTopmost = 1;
    SendCommand(IDC_ALWAYS_ON_TOP);
  }
  SetEnabled(IDC_ALWAYS_ON_TOP, false);
  SetEnabled(IDC_ASPECT_RATIO, false);
  SetCheck(IDC_BORDERLESS, true);
}

void LeaveBorderlessView() {
  ToggleFrameStyles();
  ShowWindow(mainWindow, ViewState.wasMaximized == 0 ? SW_RESTORE : SW_MAXIMIZE);
  if (ViewState.forcedTopmost == 1) SendCommand(IDC_ALWAYS_ON_TOP);
  SetEnabled(IDC_ALWAYS_ON_TOP, true);
  SetEnabled(IDC_ASPECT_RATIO, true);
  SetCheck(IDC_BORDERLESS, false);
}

void SetPlainClientSize(std::int32_t width, std::int32_t height) {
  if (IsChecked(IDC_BORDERLESS)) SendCommand(IDC_BORDERLESS);
  if (IsZoomed(mainWindow)) ShowWindow(mainWindow, SW_RESTORE);
  SetClientSize(width, height);
}

// The client area takes the desktop's proportions at its current width.
void MatchDesktopAspect() {
  if (IsZoomed(mainWindow)) return;
  RECT desktop{};
  RECT client{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetClientRect(mainWindow, &client);
  const std::uint64_t width = static_cast<std::uint32_t>(client.right);
  const std::uint64_t height = width * static_cast<std::uint32_t>(desktop.bottom) / static_cast<std::uint32_t>(desktop.right);
  SetClientSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}

void ToggleAlwaysOnTop() {
  const bool on = !IsChecked(IDC_ALWAYS_ON_TOP);
  SetCheck(IDC_ALWAYS_ON_TOP, on);
  SetWindowPos(mainWindow, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// --- Music and pause ---------------------------------------------------------

void ApplyVolume() {
  if (!IsChecked(IDC_MUTE)) BASSMOD_SetVolume(currentVolume);
}

void ToggleMute() {
  const bool mute = !IsChecked(IDC_MUTE);
  SetCheck(IDC_MUTE, mute);
  BASSMOD_SetVolume(mute ? 0 : currentVolume);
}

void TogglePause() {
  const bool pause = !IsChecked(IDC_PAUSE);
  SetCheck(IDC_PAUSE, pause);
  ControlFlags.pauseRequested.store(pause ? kRequestSet : 0);
}

void OnCommand(UINT id) {
  const bool windowed = Windowed();
  switch (id) {
    case IDC_SINGLE_SIZE: if (windowed) SetPlainClientSize(320, 200); break;
    case IDC_DOUBLE_SIZE: if (windowed) SetPlainClientSize(640, 400); break;
    case IDC_ASPECT_RATIO: if (windowed) MatchDesktopAspect(); break;
    case IDC_ALWAYS_ON_TOP: if (windowed) ToggleAlwaysOnTop(); break;
    case IDC_BORDERLESS:
      if (windowed) IsChecked(IDC_BORDERLESS) ? LeaveBorderlessView() : EnterBorderlessView();
      break;
    case IDC_PAUSE: TogglePause(); break;
    case IDC_VOLUME_UP:
      currentVolume = SteppedVolume(currentVolume, true);
      ApplyVolume();
      break;
    case IDC_VOLUME_DOWN:
      currentVolume = SteppedVolume(currentVolume, false);
      ApplyVolume();
      break;
    case IDC_MUTE: ToggleMute(); break;
    default: break;
  }
}

// --- Keys --------------------------------------------------------------------

struct KeyCommand {
  WPARAM key;
  UINT command;
};
constexpr KeyCommand kKeyCommands[] = {
    {'S', IDC_SINGLE_SIZE}, {'D', IDC_DOUBLE_SIZE},  {'F', IDC_BORDERLESS},       {'A', IDC_ASPECT_RATIO},
    {'M', IDC_MUTE},        {'P', IDC_PAUSE},        {VK_PAUSE, IDC_PAUSE},       {'T', IDC_ALWAYS_ON_TOP},
    {VK_ADD, IDC_VOLUME_UP}, {VK_SUBTRACT, IDC_VOLUME_DOWN},
};

// A held key sends WM_KEYDOWN again at the keyboard's repeat rate, with bit
// 30 set (the key was already down). Steps repeat as a held key should;
// toggles act once per press, or a held P would flicker pause and land
// wherever the key was let go.
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr WPARAM kRepeatingKeys[] = {VK_ADD, VK_SUBTRACT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};

bool IsIgnoredRepeat(WPARAM key, LPARAM flags) {
  return (flags & kKeyWasDown) != 0 && std::ranges::find(kRepeatingKeys, key) == std::end(kRepeatingKeys);
}

std::uint32_t ScaleUp(std::uint32_t scale, std::uint32_t limit) { return scale + 1 > limit ? scale : scale + 1; }
std::uint32_t ScaleDown(std::uint32_t scale) { return scale > 1 ? scale - 1 : scale; }

void SetScaleX(std::uint32_t scale) {
  RunSettings.scaleX.store(scale);
  RunSettings.scaledWidth.store(scale * 320);
}

void SetScaleY(std::uint32_t scale) {
  RunSettings.scaleY.store(scale);
  RunSettings.scaledHeight.store(scale * 200);
}

// Exclusive fullscreen: scale or stretch the picture, then show the current
// frame again on a cleared screen. Each key writes only its own axis: the
// worker may be presenting meanwhile and reads the other words as they are.
// Returns false for any other key.
bool ChangePresentation(WPARAM key) {
  auto& settings = RunSettings;
  switch (key) {
    case VK_PRIOR: SetScaleX(ScaleUp(settings.scaleX.load(), settings.maxScaleX.load())); break;
    case VK_NEXT: SetScaleX(ScaleDown(settings.scaleX.load())); break;
    case VK_HOME: SetScaleY(ScaleUp(settings.scaleY.load(), settings.maxScaleY.load())); break;
    case VK_END: SetScaleY(ScaleDown(settings.scaleY.load())); break;
    case VK_MULTIPLY: settings.stretchToFit.store(settings.stretchToFit.load() == 1 ? 0 : 1); break;
    default: return false;
  }
  WaitVerticalBlank();
  ClearScreen();
  PresentFrame();
  return true;
}

void OnKeyDown(WPARAM key) {
  if (key == VK_ESCAPE) {
    ControlFlags.quitRequested.store(kRequestSet);
    return;
  }
  for (const KeyCommand& binding : kKeyCommands) {
    if (binding.key == key) {
      if (IsEnabled(binding.command)) SendCommand(binding.command);
      return;
    }
  }
  if (Fullscreen()) ChangePresentation(key);
}

// --- Mouse and size ----------------------------------------------------------

void ShowPopupMenu(HWND window, LPARAM lParam) {
  POINT point{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  ClientToScreen(window, &point);
  TrackPopupMenu(optionsMenu, TPM_RIGHTBUTTON, point.x, point.y, 0, window, nullptr);
  InvalidateRect(window, nullptr, FALSE);   // present the picture again where the menu was
}

void MarkClientSize(LPARAM lParam) {
  const WORD width = LOWORD(lParam);
  const WORD height = HIWORD(lParam);
  SetCheck(IDC_SINGLE_SIZE, width == 320 && height == 200);
  SetCheck(IDC_DOUBLE_SIZE, width == 640 && height == 400);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (!IsIgnoredRepeat(wParam, lParam)) OnKeyDown(wParam);
      return 0;
    case WM_CLOSE:
      ControlFlags.quitRequested.store(kRequestSet);   // the worker ends the run
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_DEMO_ENDED:
      DestroyWindow(mainWindow);
      return 0;
    case WM_DEMO_PAUSE:
    case WM_DEMO_RESUME:
      AnswerPauseMessage(message);
      return 0;
    case WM_DISPLAYCHANGE:
      if (Fullscreen() && NoteDisplayChange()) PostMessageA(window, WM_DEMO_CHECK_MODE, 0, 0);
      break;
    case WM_ACTIVATEAPP:
      if (Fullscreen() && wParam != FALSE) {
        NoteActivation();
        PostMessageA(window, WM_DEMO_CHECK_MODE, 0, 0);
      }
      break;
    case WM_DEMO_CHECK_MODE:
      ReclaimDisplayMode();
      return 0;
    case WM_DEMO_POSITION:
      return static_cast<LRESULT>(BASSMOD_MusicGetPosition());
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_SIZE:
      if (!Windowed()) break;
      MarkClientSize(lParam);
      return 0;
    case WM_PAINT:
      if (!Windowed()) break;
      PresentFrame();
      ValidateRect(window, nullptr);
      return 0;
    case WM_LBUTTONDOWN:
      if ((wParam & MK_RBUTTON) != 0) ControlFlags.hiddenPictureRequested.store(1);
      return 0;
    case WM_RBUTTONDOWN:
      if ((wParam & MK_LBUTTON) != 0) ControlFlags.hiddenPictureRequested.store(1);
      if (Windowed()) ShowPopupMenu(window, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
