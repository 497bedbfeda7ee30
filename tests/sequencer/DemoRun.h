// Runs the worker on the virtual clock with the fake engine and a scripted
// window thread, and records what reached the screen.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct PresentRecord {
  std::uint64_t atUs;
  std::int32_t shownPicture;
  std::uint32_t fading;
  std::uint32_t fadesStarted;
  std::uint32_t cuesShown;
  std::uint32_t fadeStepsDone;
  std::array<std::uint8_t, 1024> palette;   // HardwarePalette as uploaded
  bool screenBlack;
};

// A one-shot action of the window thread, taken at the first clock move at
// which its condition holds.
struct ScriptedAction {
  std::function<bool()> when;
  std::function<void()> act;
  bool done = false;
};

struct DemoRun {
  std::vector<PresentRecord> presents;
  std::vector<ScriptedAction> actions;
  std::size_t engineCallsAtEnd = 0;      // engine calls made before WM_DEMO_ENDED
  std::size_t presentsAtEnd = 0;
  std::uint32_t result = 0xFFFFFFFFu;
};

extern DemoRun demoRun;

// Fresh worker, display, clock and fake engine (rowUs per row).
void ResetDemo(std::uint64_t rowUs = 80000, std::uint32_t loopDemo = 0, std::uint32_t refreshHz = 60);
void At(std::function<bool()> when, std::function<void()> act);
void AtMs(std::uint64_t ms, std::function<void()> act);
void RunDemo();

std::uint64_t NowUs();
// The vertical blank that began last at or before the time, at the given refresh rate.
std::uint64_t VerticalBlankAt(std::uint64_t us, std::uint32_t refreshHz = 60);
// The time is the very beginning of a vertical blank.
bool OnVerticalBlank(std::uint64_t us, std::uint32_t refreshHz = 60);
// Cue n (1-based) has been presented and is the latest present.
bool CueOnScreen(std::uint32_t n);
std::size_t MessageCount(unsigned message);
