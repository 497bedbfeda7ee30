// Puts a known picture through the real display path, the way the start-up
// spine sets it up, and holds it on screen for a screenshot.
//
//   video_showcase window <dir>
//   video_showcase full <width> <height> <bpp> <stretch 0|1> <scale> [fatal|worker-fatal] <dir>
//   video_showcase mode                      prints the current desktop mode
//
// It writes <dir>/ready (with the client origin) once the frame is shown and
// waits for <dir>/stop; "fatal" then ends through FatalError instead of the
// normal shutdown; "worker-fatal" raises it on a second thread while the
// window's thread is busy and answers no messages. It prints the desktop mode before set-up and after shutdown.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/FatalError.h"
#include "shell/RunSettings.h"
#include "shell/win/ShellState.h"
#include "video/Video.h"
#include "video/win/DisplayDevice.h"

namespace {

// Palette index -> colour, and which index each band of the picture uses.
constexpr std::uint8_t kColours[][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 0, 255}};
constexpr std::uint8_t kTopBands[] = {1, 2, 3, 4};
constexpr std::uint8_t kBottomBands[] = {5, 4, 2, 1};

FatalErrorSink showBox;

// The script cannot read the box's text: print it, then show the box as usual.
void PrintThenShowBox(const char* text) {
  std::printf("fatal: %s\n", text);
  std::fflush(stdout);
  showBox(text);
}

void PrintDesktopMode(const char* when) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
  std::printf("%s %lux%lux%lu\n", when, mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel);
  std::fflush(stdout);
}

void DrawKnownPicture() {
  for (int y = 0; y < kBackBufferHeight; ++y) {
    const std::uint8_t* bands = y < kBackBufferHeight / 2 ? kTopBands : kBottomBands;
    for (int x = 0; x < kBackBufferWidth; ++x) BackBuffer[y * kBackBufferWidth + x] = bands[x / 80];
  }
}

void SetKnownColours() {
  for (std::size_t i = 0; i < sizeof kColours / sizeof kColours[0]; ++i) {
    std::memcpy(HardwarePalette + i * 4, kColours[i], 3);
  }
}

bool FileExists(const char* dir, const char* name) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s\\%s", dir, name);
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void WriteReady(const char* dir) {
  POINT origin{0, 0};
  ClientToScreen(mainWindow, &origin);
  RECT client{};
  GetClientRect(mainWindow, &client);
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s\\ready", dir);
  if (FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    std::fclose(file);
  }
}

// The worker's rhythm: pump the window's messages, present, sleep. The
// picture is first shown all black, then its colours come as a fade's last
// step brings them: a new palette, and a present only where the screen does
// not follow the palette by itself.
void HoldUntilStop(const char* dir) {
  constexpr int kColoursTick = 5;
  bool readyWritten = false;
  for (int tick = 0; tick < 3000 && !FileExists(dir, "stop"); ++tick) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (tick == kColoursTick) {
      SetKnownColours();
      UploadPalette(0, 255);
    }
    WaitVerticalBlank();
    if (tick < kColoursTick || !ScreenFollowsPalette()) PresentFrame();
    if (tick == 20 && !readyWritten) {
      WriteReady(dir);
      readyWritten = true;
    }
    Sleep(10);
  }
}

DWORD WINAPI RaiseFatalError(LPVOID) {
  FatalError("Lock failed");
}

// The window thread stuck for a minute, as inside DirectDraw's own handling
// of a focus change; the box on the other thread must end the run long before.
[[noreturn]] void FatalOnWorkerWhileBusy() {
  CreateThread(nullptr, 0, RaiseFatalError, nullptr, 0, nullptr);
  Sleep(60000);
  std::printf("still running: the fatal error did not end the process\n");
  std::fflush(stdout);
  ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "mode") == 0) {
    PrintDesktopMode("desktop");
    return 0;
  }
  const bool windowed = argc == 3 && std::strcmp(argv[1], "window") == 0;
  const bool fullscreen = argc >= 8 && std::strcmp(argv[1], "full") == 0;
  if (!windowed && !fullscreen) {
    std::fprintf(stderr, "usage: video_showcase window DIR | full W H BPP STRETCH SCALE [fatal|worker-fatal] DIR | mode\n");
    return 2;
  }
  const char* dir = argv[argc - 1];
  const bool endFatally = argc == 9 && std::strcmp(argv[7], "fatal") == 0;
  const bool endFatallyOnWorker = argc == 9 && std::strcmp(argv[7], "worker-fatal") == 0;
  PrintDesktopMode("before");
  showBox = SetFatalErrorSink(PrintThenShowBox);

  instanceHandle = GetModuleHandleA(nullptr);
  RegisterMainWindowClass();
  CreateMainWindow();
  SetClientSize(320, 200);
  CreateDisplayDevice();
  if (windowed) {
    RunSettings.windowed = 1;
    SetUpWindowed(mainWindow);
  } else {
    const auto width = static_cast<std::uint32_t>(std::atoi(argv[2]));
    const auto height = static_cast<std::uint32_t>(std::atoi(argv[3]));
    const auto scale = static_cast<std::uint32_t>(std::atoi(argv[6]));
    RunSettings.screenWidth = width, RunSettings.screenHeight = height;
    RunSettings.bitsPerPixel = static_cast<std::uint32_t>(std::atoi(argv[4]));
    RunSettings.stretchToFit = static_cast<std::uint32_t>(std::atoi(argv[5]));
    RunSettings.scaleX = scale, RunSettings.scaleY = scale;
    RunSettings.scaledWidth = 320 * scale, RunSettings.scaledHeight = 200 * scale;
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(WS_POPUPWINDOW));
    SetUpFullscreen(mainWindow);
    SetWindowPos(mainWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    ShowCursor(FALSE);
  }
  ShowWindow(mainWindow, SW_SHOW);

  DrawKnownPicture();
  ClearScreen();
  ConvertFrame();
  UploadPalette(0, 255);
  HoldUntilStop(dir);

  if (endFatally) FatalError("SetEntries failed");
  if (endFatallyOnWorker) FatalOnWorkerWhileBusy();
  ShutDownDisplay();
  PrintDesktopMode("after");
  return 0;
}
