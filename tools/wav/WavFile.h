// 16-bit stereo PCM WAV files, for the host tools that render music.
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t kWavHeaderBytes = 44;

// The 44-byte header of a file holding `frames` stereo frames at `rate`.
void WavHeader(std::uint8_t (&header)[kWavHeaderBytes], std::uint32_t rate, std::uint64_t frames);

// Writes stereo frames in the file's little-endian byte order; false on a write error.
bool WriteWavFrames(std::FILE* file, const std::int16_t* stereo, std::uint64_t frames);

// Writes a WAV file as the audio comes, so memory does not grow with its
// length; the sizes in the header are filled in by Close.
class WavWriter {
 public:
  // Takes ownership of `file`, open for writing at its start.
  WavWriter(std::FILE* file, std::uint32_t rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  bool Write(const std::int16_t* stereo, std::uint32_t frames);
  bool Close();   // writes the final sizes; false if any write failed
  std::uint64_t Frames() const { return frames_; }

 private:
  std::FILE* file_;
  std::uint32_t rate_;
  std::uint64_t frames_ = 0;
  bool failed_ = false;
};
