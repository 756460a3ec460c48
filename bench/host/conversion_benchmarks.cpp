// Cost per pixel of turning a 640 x 480 guest frame into 32-bit pixels,
// beside a plain copy of the 32-bit frame's bytes: through the loops this
// processor is given, and through the loops every x86-64 processor runs. The
// label of each run names the loop it measured.

#include <benchmark/benchmark.h>

#include "bench/support/ratio_main.h"
#include "bench/support/test_bytes.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/host/colour_conversion.h"
#include "runtime/host/colour_conversion_loops.h"

namespace {

constexpr std::size_t kPixels = 640 * 480;

// Seconds per (1e-9 * kPixels) pixels of each iteration: nanoseconds per pixel.
void count_pixels(benchmark::State& state) {
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(kPixels) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CopyFrameBytes(benchmark::State& state) {
  const std::vector<std::uint32_t> source(kPixels, 0xFF123456);
  std::vector<std::uint32_t> target(kPixels);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kPixels * sizeof(std::uint32_t));
    benchmark::ClobberMemory();
  }
  count_pixels(state);
}
BENCHMARK(CopyFrameBytes);

// Converts the same 8-bit frame through `loop` at every iteration.
void convert_indexed_frames(benchmark::State& state, const IndexedLoop& loop) {
  const std::vector<std::uint8_t> source = test_bytes(kPixels, 12345);
  Palette32 palette{};
  for (std::uint32_t i = 0; i < palette.size(); ++i) palette[i] = 0xFF000000 | i * 0x010203;
  std::vector<std::uint32_t> target(kPixels);
  for (auto _ : state) {
    loop.convert(source.data(), kPixels, palette.data(), target.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state);
  state.SetLabel(loop.name);
}

// Converts the same hi-colour frame, of the depth the benchmark's argument
// gives, through `loops` at every iteration.
void convert_hicolour_frames(benchmark::State& state, const HicolourLoops& loops) {
  const std::vector<std::uint8_t> source = test_bytes(2 * kPixels, 12345);
  std::vector<std::uint32_t> target(kPixels);
  const HicolourLoops::Loop convert = loops.for_bits(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    convert(source.data(), kPixels, target.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state);
  state.SetLabel(loops.name);
}

void ConvertIndexedFrame(benchmark::State& state) {
  convert_indexed_frames(state, chosen_indexed_loop());
}
BENCHMARK(ConvertIndexedFrame);

void ConvertHicolourFrame(benchmark::State& state) {
  convert_hicolour_frames(state, chosen_hicolour_loops());
}
BENCHMARK(ConvertHicolourFrame)->Arg(15)->Arg(16);

void ConvertIndexedFrameOnAnyX86(benchmark::State& state) {
  convert_indexed_frames(state, kBaselineIndexedLoop);
}
BENCHMARK(ConvertIndexedFrameOnAnyX86);

void ConvertHicolourFrameOnAnyX86(benchmark::State& state) {
  convert_hicolour_frames(state, kBaselineHicolourLoops);
}
BENCHMARK(ConvertHicolourFrameOnAnyX86)->Arg(15)->Arg(16);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("CopyFrameBytes")
