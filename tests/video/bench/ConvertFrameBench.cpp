// Cost of one frame's conversion at each depth, beside a plain copy of the
// same number of surface bytes (the floor any conversion pays) and beside the
// bare table lookups.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "video/PixelFormat.h"

namespace {

constexpr int kPixels = 320 * 200;

struct Frame {
  Frame() {
    for (int i = 0; i < kPixels; ++i) backBuffer[i] = static_cast<std::uint8_t>(i * 31 + i / 320);
    for (std::uint32_t i = 0; i < 256; ++i) lut[i] = i * 0x01030507u;
  }
  std::array<std::uint8_t, kPixels> backBuffer;
  std::array<std::uint32_t, 256> lut;
};

void BM_Convert(benchmark::State& state) {
  const auto bitCount = static_cast<std::uint32_t>(state.range(0));
  const std::int32_t pitch = 320 * static_cast<std::int32_t>(bitCount / 8);
  static const Frame frame;
  std::vector<std::uint8_t> surface(static_cast<std::size_t>(pitch) * 200);
  for (auto _ : state) {
    if (bitCount == 8) {
      CopyRows8(frame.backBuffer.data(), surface.data(), pitch);
    } else {
      ConvertRows(frame.backBuffer.data(), frame.lut.data(), bitCount, surface.data(), pitch);
    }
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pitch * 200);
}

void BM_CopyFloor(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) / 8 * kPixels;
  std::vector<std::uint8_t> source(bytes, 1), destination(bytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), bytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// One table lookup per pixel and nothing else: the other floor, which no
// conversion through PixelLut can go below.
void BM_LookupFloor(benchmark::State& state) {
  static const Frame frame;
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int i = 0; i < kPixels; ++i) sum += frame.lut[frame.backBuffer[i]];
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_Convert)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_CopyFloor)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_LookupFloor);

}  // namespace

BENCHMARK_MAIN();
