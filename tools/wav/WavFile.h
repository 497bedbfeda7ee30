// 16-bit stereo PCM WAV files, for the host tools that render music.
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t kWavHeaderBytes = 44;

// The 44-byte header of a file holding `frames` stereo frames at `rate`.
void WavHeader(std::uint8_t (&header)[kWavHeaderBytes], std::uint32_t rate, std::uint64_t frames);

// Writes stereo frames in the file's little-endian byte order; false on a write error.
bool WriteWavFrames(std::FILE* file, const std::int16_t* stereo, std::uint64_t frames);
