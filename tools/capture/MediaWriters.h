// The capture's outputs: scaled video frames (Y4M file or RGB to a pipe) and
// a 16-bit stereo WAV.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/wav/WavFile.h"  // the WAV side: WavWriter

struct FrameGeometry {
  std::uint32_t width, height;
};
FrameGeometry CaptureGeometry(std::uint32_t scale, bool aspect);

// 320x200 0x00RRGGBB pixels -> width x height RGB24, nearest neighbour.
void ScaleFrame(const std::uint32_t* screen, FrameGeometry geometry, std::vector<std::uint8_t>& rgb);

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  virtual bool Write(const std::vector<std::uint8_t>& rgb) = 0;
  virtual bool Close() = 0;
};

// A lossless 4:4:4 YUV4MPEG2 file.
class Y4mSink : public VideoSink {
 public:
  Y4mSink(std::FILE* file, FrameGeometry geometry, std::uint32_t rate);
  ~Y4mSink() override;
  bool Write(const std::vector<std::uint8_t>& rgb) override;
  bool Close() override;

 private:
  std::FILE* file_;
  FrameGeometry geometry_;
  std::vector<std::uint8_t> planes_;
};

// Raw RGB24 frames into a pipe (the encoder reads them).
class PipeSink : public VideoSink {
 public:
  explicit PipeSink(std::FILE* pipe) : pipe_(pipe) {}
  ~PipeSink() override;
  bool Write(const std::vector<std::uint8_t>& rgb) override;
  bool Close() override;   // false when the encoder failed

 private:
  std::FILE* pipe_;
};

// Quotes a path for /bin/sh.
std::string ShellQuote(const std::string& text);
