/*
 * Turns 320x200 frames of packed 0x00RRGGBB pixels into scaled RGB24 and passes them to one of two
 * video sinks. One sink writes a YUV4MPEG2 file, converting each frame to full-resolution Y, Cb
 * and Cr planes. The other writes the RGB bytes unchanged into a pipe. CaptureGeometry fixes the
 * output size, ScaleFrame fills a buffer of that size, and a sink's Write consumes it, so both
 * must be given the same geometry. Each sink owns its stream and releases it in Close, which the
 * destructor also calls.
 */
#include "tools/capture/MediaWriters.h"

#include <algorithm>
#include <cstring>

FrameGeometry CaptureGeometry(std::uint32_t scale, bool aspect) { return {320 * scale, (aspect ? 240 : 200) * scale}; }

void ScaleFrame(const std::uint32_t* screen, FrameGeometry geometry, std::vector<std::uint8_t>& rgb) {
  rgb.resize(std::size_t{geometry.width} * geometry.height * 3);
  std::uint8_t* out = rgb.data();
  for (std::uint32_t y = 0; y < geometry.height; ++y) {
    // Nearest source row by integer division. For example, at scale 1 with aspect, y*200/240 maps
    // output rows 0 and 1 to source row 0 and rows 6 and 7 to row 5, so one row in six is
    // repeated.
    const std::uint32_t* row = screen + (y * 200 / geometry.height) * 320;
    for (std::uint32_t x = 0; x < geometry.width; ++x) {
      const std::uint32_t pixel = row[x * 320 / geometry.width];
      *out++ = static_cast<std::uint8_t>(pixel >> 16);
      *out++ = static_cast<std::uint8_t>(pixel >> 8);
      *out++ = static_cast<std::uint8_t>(pixel);
    }
  }
}

Y4mSink::Y4mSink(std::FILE* file, FrameGeometry geometry, std::uint32_t rate) : file_(file), geometry_(geometry) {
  std::fprintf(file_, "YUV4MPEG2 W%u H%u F%u:1 Ip A1:1 C444\n", geometry.width, geometry.height, rate);
}

Y4mSink::~Y4mSink() { Close(); }

bool Y4mSink::Write(const std::vector<std::uint8_t>& rgb) {
  const std::size_t pixels = std::size_t{geometry_.width} * geometry_.height;
  // Y plane, then Cb, then Cr, each of width*height bytes. The buffer is a member so that it is
  // reused from frame to frame.
  planes_.resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    const int r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
    // BT.601, studio range (the usual 8-bit integer form).
    planes_[i] = static_cast<std::uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
    // Grey input cancels here: for r = g = b = 255 the sum is 0, giving Cb 128. White gives a luma
    // of 16 + 219 = 235 and black gives 16.
    planes_[pixels + i] = static_cast<std::uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
    planes_[2 * pixels + i] = static_cast<std::uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
  }
  return std::fputs("FRAME\n", file_) >= 0 && std::fwrite(planes_.data(), 1, planes_.size(), file_) == planes_.size();
}

bool Y4mSink::Close() {
  if (file_ == nullptr) return true;
  const bool ok = std::fclose(file_) == 0;
  // Clearing the pointer makes a second Close, such as the destructor's, return true without
  // touching the stream.
  file_ = nullptr;
  return ok;
}

PipeSink::~PipeSink() { Close(); }

bool PipeSink::Write(const std::vector<std::uint8_t>& rgb) {
  return std::fwrite(rgb.data(), 1, rgb.size(), pipe_) == rgb.size();
}

bool PipeSink::Close() {
  if (pipe_ == nullptr) return true;
  const int status = pclose(pipe_);
  pipe_ = nullptr;
  return status == 0;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Each embedded quote closes the quoted run, adds an escaped quote and reopens it, so it's
  // becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
