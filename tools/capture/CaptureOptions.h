// The command line of pomelira-capture.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CaptureOptions {
  std::string output;          // .mp4 (or with --raw the .y4m; the .wav goes beside it)
  bool raw = false;
  std::uint32_t scale = 1;
  bool aspect = false;         // 320x200 shown as 4:3 (320x240 per scale)
  std::uint32_t refreshHz = 60;
  bool loop = false;
  double hiddenAtSeconds = -1;
  double quitAtSeconds = -1;
  std::string cueLog;
};

struct ParsedCaptureOptions {
  std::optional<CaptureOptions> options;
  std::string error;   // set when options is empty
};

ParsedCaptureOptions ParseCaptureOptions(const std::vector<std::string>& args);
extern const char* const kCaptureUsage;
