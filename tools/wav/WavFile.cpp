#include "tools/wav/WavFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
}  // namespace

void WavHeader(std::uint8_t (&header)[kWavHeaderBytes], std::uint32_t rate, std::uint64_t frames) {
  const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * 4, 0xFFFFFFFFu - 36));
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);   // PCM
  Put16(header + 22, 2);
  Put32(header + 24, rate);
  Put32(header + 28, rate * 4);
  Put16(header + 32, 4);
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, dataBytes);
}

bool WriteWavFrames(std::FILE* file, const std::int16_t* stereo, std::uint64_t frames) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::fwrite(stereo, 4, frames, file) == frames;   // already the file's byte order
  } else {
    std::uint8_t bytes[4096];
    std::uint64_t done = 0;
    while (done < frames) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames - done, sizeof bytes / 4));
      for (std::size_t i = 0; i < count * 2; ++i) Put16(bytes + i * 2, static_cast<std::uint16_t>(stereo[done * 2 + i]));
      if (std::fwrite(bytes, 4, count, file) != count) return false;
      done += count;
    }
    return true;
  }
}

WavWriter::WavWriter(std::FILE* file, std::uint32_t rate) : file_(file), rate_(rate) {
  std::uint8_t header[kWavHeaderBytes];
  WavHeader(header, rate_, 0);
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
}

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Write(const std::int16_t* stereo, std::uint32_t frames) {
  if (failed_ || !WriteWavFrames(file_, stereo, frames)) {
    failed_ = true;
    return false;
  }
  frames_ += frames;
  return true;
}

bool WavWriter::Close() {
  if (file_ == nullptr) return !failed_;
  std::uint8_t header[kWavHeaderBytes];
  WavHeader(header, rate_, frames_);
  const bool patched = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file_) == sizeof header;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  failed_ = failed_ || !patched || !closed;
  return !failed_;
}
