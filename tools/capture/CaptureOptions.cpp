#include "tools/capture/CaptureOptions.h"

#include <charconv>
#include <cmath>

const char* const kCaptureUsage =
    "usage: pomelira-capture [options] OUT.mp4\n"
    "  Renders the whole demo with its music on a virtual clock into a video file.\n"
    "  --raw              write OUT as lossless Y4M (4:4:4) and the music as a WAV beside it\n"
    "  --scale N          integer picture scale, 1..8 (default 1)\n"
    "  --aspect           show 320x200 as 4:3 (320x240 per scale)\n"
    "  --refresh HZ       display refresh and video frame rate, 1..240 (default 60)\n"
    "  --loop             loop the demo; records two passes and the restart\n"
    "  --hidden-at S      press both mouse buttons at S seconds (then quit 5 s later)\n"
    "  --quit-at S        press Escape at S seconds (without it the capture ends with the demo,\n"
    "                     or at 900 s if the music never reaches the end of the cue list)\n"
    "  --cue-log FILE     one line per present: ms, picture (bank index, fade, black), order, row\n";

namespace {
bool ParseUnsigned(const std::string& text, std::uint32_t low, std::uint32_t high, std::uint32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end && value >= low && value <= high;
}

bool ParseSeconds(const std::string& text, double& value) {
  try {
    std::size_t used = 0;
    value = std::stod(text, &used);
    return used == text.size() && std::isfinite(value) && value >= 0 && value < 24 * 3600;
  } catch (...) {
    return false;
  }
}
}  // namespace

ParsedCaptureOptions ParseCaptureOptions(const std::vector<std::string>& args) {
  CaptureOptions options;
  auto fail = [](std::string error) { return ParsedCaptureOptions{std::nullopt, std::move(error)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--raw") {
      options.raw = true;
    } else if (arg == "--aspect") {
      options.aspect = true;
    } else if (arg == "--loop") {
      options.loop = true;
    } else if (arg == "--scale" || arg == "--refresh") {
      if (!hasValue) return fail(arg + " needs a value");
      const bool scale = arg == "--scale";
      if (!ParseUnsigned(args[++i], 1, scale ? 8 : 240, scale ? options.scale : options.refreshHz)) {
        return fail(arg + (scale ? " takes a whole number from 1 to 8" : " takes a whole number from 1 to 240"));
      }
    } else if (arg == "--hidden-at" || arg == "--quit-at") {
      if (!hasValue) return fail(arg + " needs a value");
      if (!ParseSeconds(args[++i], arg == "--hidden-at" ? options.hiddenAtSeconds : options.quitAtSeconds)) {
        return fail(arg + " takes seconds, 0 or more");
      }
    } else if (arg == "--cue-log") {
      if (!hasValue) return fail(arg + " needs a file name");
      options.cueLog = args[++i];
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return fail("unknown option " + arg);
    } else if (options.output.empty()) {
      options.output = arg;
    } else {
      return fail("more than one output file given");
    }
  }
  if (options.output.empty()) return fail("no output file given");
  return {options, {}};
}
