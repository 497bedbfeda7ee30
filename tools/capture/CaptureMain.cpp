// pomelira-capture: runs the demo's worker on the virtual clock with the real
// music engine rendering in step, and records every frame and the music.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetBank.h"
#include "music/Bassmod.h"
#include "music/host/HostOutput.h"
#include "sequencer/ControlFlags.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Timeline.h"
#include "sequencer/TimelineTables.h"
#include "sequencer/WorkerReset.h"
#include "sequencer/WorkerStatus.h"
#include "sequencer/host/VirtualClock.h"
#include "shell/MusicStartup.h"
#include "shell/RunSettings.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/MediaWriters.h"
#include "video/host/HostDisplay.h"

namespace {

constexpr std::uint32_t kSampleRate = 44100;
// Music is rendered in slices this long (about 0.25 ms) and its position read
// after each, which is how precisely the row starts are known.
constexpr std::uint32_t kSliceFrames = 11;
constexpr std::uint64_t kHiddenRunUs = 5000000;   // hidden picture shown this long before quitting
constexpr std::uint32_t kLoopPasses = 2;
// A module that never reaches the end of the cue list would keep the worker
// waiting for ever; the capture then stops here rather than fill the disk.
constexpr std::uint64_t kTimeLimitUs = 900000000;

struct CaptureRun {
  CaptureOptions options;
  FrameGeometry geometry{};
  std::unique_ptr<VideoSink> video;
  std::unique_ptr<WavWriter> wav;
  std::FILE* cueLog = nullptr;
  std::vector<std::uint8_t> rgb;
  bool writeFailed = false;

  std::uint64_t framesWritten = 0;
  std::uint64_t musicFrames = 0;
  std::uint32_t songPosition = 0;   // order high, row low, as last heard
  std::uint32_t presents = 0;

  // Cue timing of the current pass: when the music first reached each cue
  // position (the last entry is the start of the ending).
  std::uint32_t trackedPass = 0;
  std::uint32_t nextCueToReach = 0;
  std::uint64_t cueReachedUs[kCueCount + 1] = {};
  std::uint32_t lastCuesShown = 0;
  std::vector<std::uint64_t> cueLagsUs;
  std::uint32_t cuesBeforeMusic = 0;

  std::uint64_t hiddenAtUs = ~std::uint64_t{0};
  std::uint64_t quitAtUs = ~std::uint64_t{0};
  std::uint64_t nextProgressUs = 0;
  bool hitTimeLimit = false;
};

CaptureRun run;

std::uint64_t FrameTimeUs(std::uint64_t frame) {
  return (frame * 1000000 + run.options.refreshHz - 1) / run.options.refreshHz;
}

std::uint32_t CueThreshold(std::uint32_t cue) {
  return cue < kCueCount ? SongThreshold(cueOrder[cue], cueRow[cue]) : SongThreshold(kEndingOrder, kEndingRow);
}

void TrackCues(std::uint64_t atUs) {
  if (WorkerStatus.passesStarted != run.trackedPass) {
    run.trackedPass = WorkerStatus.passesStarted;
    run.nextCueToReach = 0;
  }
  if (run.trackedPass == 0) return;
  while (run.nextCueToReach <= kCueCount && run.songPosition >= CueThreshold(run.nextCueToReach)) {
    run.cueReachedUs[run.nextCueToReach++] = atUs;
  }
}

// The music up to `nowUs`, slice by slice, noting where each slice ends.
void AdvanceMusic(std::uint64_t nowUs) {
  const std::uint64_t target = nowUs * kSampleRate / 1000000;
  std::int16_t slice[kSliceFrames * 2];
  while (run.musicFrames < target) {
    const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kSliceFrames, target - run.musicFrames));
    HostOutputAdvance(frames, slice);
    if (!run.wav->Write(slice, frames)) run.writeFailed = true;
    run.musicFrames += frames;
    run.songPosition = SongPositionOf(BASSMOD_MusicGetPosition());
    TrackCues(run.musicFrames * 1000000 / kSampleRate);
  }
}

// Video frames whose time has come: each shows the screen as it was then.
void EmitFrames(std::uint64_t nowUs) {
  while (FrameTimeUs(run.framesWritten) < nowUs) {
    ScaleFrame(HostScreen(), run.geometry, run.rgb);
    if (!run.video->Write(run.rgb)) run.writeFailed = true;
    ++run.framesWritten;
  }
}

void ShowProgress(std::uint64_t nowUs) {
  if (nowUs < run.nextProgressUs) return;
  run.nextProgressUs = nowUs + 1000000;
  std::fprintf(stderr, "\rcapture: %6.1f s  pass %u  order %2u row %2u  cue %3u/%u  frames %llu", nowUs / 1e6,
               WorkerStatus.passesStarted, run.songPosition >> 16, run.songPosition & 0xFFFF, WorkerStatus.cuesShown,
               kCueCount, static_cast<unsigned long long>(run.framesWritten));
  std::fflush(stderr);
}

// The window thread's part: the requests the options ask for.
void ActLikeTheWindow(std::uint64_t nowUs) {
  if (nowUs >= run.hiddenAtUs) {
    ControlFlags.hiddenPictureRequested.store(1);
    run.hiddenAtUs = ~std::uint64_t{0};
    if (run.options.quitAtSeconds < 0) run.quitAtUs = std::min(run.quitAtUs, nowUs + kHiddenRunUs);
  }
  const bool loopDone = run.options.loop && run.options.quitAtSeconds < 0 && WorkerStatus.passesStarted > kLoopPasses;
  if (nowUs >= kTimeLimitUs && run.options.quitAtSeconds < 0) run.hitTimeLimit = true;
  if (nowUs >= run.quitAtUs || loopDone || run.hitTimeLimit) ControlFlags.quitRequested.store(kRequestSet);
}

void OnClockMoved(std::uint64_t nowUs) {
  AdvanceMusic(nowUs);
  EmitFrames(nowUs);
  ActLikeTheWindow(nowUs);
  ShowProgress(nowUs);
}

void OnPresent(const std::uint32_t*) {
  const std::uint64_t nowUs = VirtualNowUs();
  ++run.presents;
  const std::uint32_t cues = WorkerStatus.cuesShown;
  const bool newCue = cues != run.lastCuesShown && cues > 0;
  run.lastCuesShown = cues;
  if (newCue) {
    const std::uint32_t cue = cues - 1;
    if (cue < run.nextCueToReach && run.cueReachedUs[cue] <= nowUs) {
      run.cueLagsUs.push_back(nowUs - run.cueReachedUs[cue]);
    } else {
      ++run.cuesBeforeMusic;   // shown before the music got there: a sync fault
    }
  }
  if (run.cueLog == nullptr) return;
  char picture[16];
  if (WorkerStatus.shownPicture == kNoPicture) {
    std::snprintf(picture, sizeof picture, "black");
  } else if (WorkerStatus.fading == 1) {
    std::snprintf(picture, sizeof picture, "fade");
  } else {
    std::snprintf(picture, sizeof picture, "%d", WorkerStatus.shownPicture);
  }
  std::fprintf(run.cueLog, "%llu.%03llu %s %u %u", static_cast<unsigned long long>(nowUs / 1000),
               static_cast<unsigned long long>(nowUs % 1000), picture, run.songPosition >> 16, run.songPosition & 0xFFFF);
  if (newCue) std::fprintf(run.cueLog, " cue=%u", cues);
  std::fputc('\n', run.cueLog);
}

bool StartEngine() {
  HostOutputSetManual(true);
  if (BASSMOD_Init(kBassmodDefaultDevice, kSampleRate, 0) == 0) {
    std::fprintf(stderr, "pomelira-capture: the music engine refused its output (%u Hz stereo 16-bit)\n", kSampleRate);
    return false;
  }
  if (BASSMOD_MusicLoad(1, MusicModule, 0, 0, 0) == 0) {
    std::fprintf(stderr, "pomelira-capture: warning: the module did not load; the capture has no music\n");
  }
  BASSMOD_MusicSetPositionScaler(kDemoPositionScaler);
  BASSMOD_MusicSetPanSep(kDemoPanSeparation);
  return true;
}

std::FILE* OpenOrComplain(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) std::fprintf(stderr, "pomelira-capture: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  return file;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

double MedianMs(std::vector<std::uint64_t> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2) / 1000.0;
}

// Where the streams go: straight to the output (--raw), or to a work folder
// from which ffmpeg muxes the output at the end.
struct OutputPaths {
  std::filesystem::path video, wav, workDir;
};

bool ChooseOutputPaths(OutputPaths& paths) {
  namespace fs = std::filesystem;
  const fs::path output = run.options.output;
  if (run.options.raw) {
    paths.video = output;
    paths.wav = fs::path(output).replace_extension(".wav");
    return true;
  }
  if (!RunCommand("command -v ffmpeg >/dev/null 2>&1")) {
    std::fprintf(stderr, "pomelira-capture: the ffmpeg program is needed for %s (or use --raw)\n",
                 run.options.output.c_str());
    return false;
  }
  std::string pattern = (fs::temp_directory_path() / "pomelira-capture-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "pomelira-capture: cannot make a work folder: %s\n", std::strerror(errno));
    return false;
  }
  paths.workDir = pattern;
  paths.video = paths.workDir / "video.mkv";
  paths.wav = paths.workDir / "music.wav";
  return true;
}

bool OpenVideoSink(const OutputPaths& paths) {
  if (run.options.raw) {
    std::FILE* file = OpenOrComplain(paths.video.string(), "wb");
    if (file == nullptr) return false;
    run.video = std::make_unique<Y4mSink>(file, run.geometry, run.options.refreshHz);
    return true;
  }
  const std::string command = "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " +
                              std::to_string(run.geometry.width) + "x" + std::to_string(run.geometry.height) +
                              " -r " + std::to_string(run.options.refreshHz) +
                              " -i - -c:v libx264 -preset medium -crf 16 -pix_fmt yuv420p " +
                              ShellQuote(paths.video.string());
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) {
    std::fprintf(stderr, "pomelira-capture: cannot start ffmpeg\n");
    return false;
  }
  run.video = std::make_unique<PipeSink>(pipe);
  return true;
}

bool OpenOutputs(const OutputPaths& paths) {
  std::FILE* wavFile = OpenOrComplain(paths.wav.string(), "wb");
  if (wavFile == nullptr) return false;
  run.wav = std::make_unique<WavWriter>(wavFile, kSampleRate);
  if (!OpenVideoSink(paths)) return false;
  return run.options.cueLog.empty() || (run.cueLog = OpenOrComplain(run.options.cueLog, "w")) != nullptr;
}

// The worker's state as at process start, the host display and the virtual
// clock at the capture's refresh rate, with the capture watching both.
void PrepareWorker() {
  ResetWorkerRecords();
  RunSettings.loopDemo.store(run.options.loop ? 1 : 0);
  RunSettings.musicEnabled.store(1);
  ResetHostDisplay();
  ResetVirtualClock(run.options.refreshHz);
  SetHostPresentObserver(OnPresent);
  VirtualClockObserver observer;
  observer.clockMoved = OnClockMoved;
  SetVirtualClockObserver(observer);
}

void RunTheDemo() {
  RunSequencer();
  // One more frame, so that the final black frame is in the video.
  const std::uint64_t endUs = VirtualNowUs() + FrameTimeUs(1);
  AdvanceMusic(endUs);
  EmitFrames(endUs);
  BASSMOD_MusicFree();
  BASSMOD_Free();
  std::fprintf(stderr, "\n");
}

// Closes every stream, muxes the output unless raw, removes the work folder.
bool FinishOutputs(const OutputPaths& paths) {
  bool ok = !run.writeFailed;
  ok = run.wav->Close() && ok;
  ok = run.video->Close() && ok;
  if (run.cueLog != nullptr) ok = std::fclose(run.cueLog) == 0 && ok;
  if (ok && !run.options.raw) {
    ok = RunCommand("ffmpeg -hide_banner -loglevel error -y -i " + ShellQuote(paths.video.string()) + " -i " +
                    ShellQuote(paths.wav.string()) + " -c:v copy -c:a aac -b:a 192k -movflags +faststart " +
                    ShellQuote(run.options.output));
  }
  if (!paths.workDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(paths.workDir, ignored);
  }
  if (!ok) std::fprintf(stderr, "pomelira-capture: writing the output failed\n");
  return ok;
}

void PrintSummary(const OutputPaths& paths) {
  const CaptureOptions& options = run.options;
  const double boundMs = 10.0 + 10.0 + 1000.0 / options.refreshHz;
  const std::uint64_t worst = run.cueLagsUs.empty() ? 0 : *std::max_element(run.cueLagsUs.begin(), run.cueLagsUs.end());
  std::printf("pomelira-capture: %.3f s, %llu frames of %ux%u at %u Hz, %u presents\n", VirtualNowUs() / 1e6,
              static_cast<unsigned long long>(run.framesWritten), run.geometry.width, run.geometry.height,
              options.refreshHz, run.presents);
  std::printf("cues: %zu shown after the music reached them, %u before; lag worst %.1f ms, median %.1f ms "
              "(one poll plus one frame tick: %.1f ms)\n",
              run.cueLagsUs.size(), run.cuesBeforeMusic, worst / 1000.0, MedianMs(run.cueLagsUs), boundMs);
  if (run.hitTimeLimit) {
    std::printf("stopped at the time limit of %llu s: the music never reached the end of the cue list\n",
                static_cast<unsigned long long>(kTimeLimitUs / 1000000));
  }
  if (options.raw) {
    std::printf("wrote %s and %s\n", paths.video.c_str(), paths.wav.c_str());
  } else {
    std::printf("wrote %s\n", options.output.c_str());
  }
}

void ApplyOptions(const CaptureOptions& options) {
  run.options = options;
  run.geometry = CaptureGeometry(options.scale, options.aspect);
  if (options.hiddenAtSeconds >= 0) run.hiddenAtUs = static_cast<std::uint64_t>(options.hiddenAtSeconds * 1e6);
  if (options.quitAtSeconds >= 0) run.quitAtUs = static_cast<std::uint64_t>(options.quitAtSeconds * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCaptureOptions parsed = ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "pomelira-capture: %s\n%s", parsed.error.c_str(), kCaptureUsage);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);   // a dead encoder shows as a failed write
  ApplyOptions(*parsed.options);

  OutputPaths paths;
  if (!ChooseOutputPaths(paths) || !OpenOutputs(paths)) return 1;
  PrepareWorker();
  if (!StartEngine()) return 1;
  RunTheDemo();
  if (!FinishOutputs(paths)) return 1;
  PrintSummary(paths);
  return 0;
}
