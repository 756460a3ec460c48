// The movie frame decoder on a colour movie for 16-bit output, the movies the
// runtime picks by default: a key frame decoded in its 16 passes over 6000
// range-coded blocks, and an inter frame of skips, motion runs and range
// blocks, each through the function table. Beside each, a host loop that
// applies one brightness-table lookup to every pixel of both planes with the
// same strided reads of a reference plane (16 times for the key frame).
// Printed per frame kind: decoded frames a second over the movie's 15, and
// the time over the host loop's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/movie_machine.h"
#include "bench/support/movie_rate_reporter.h"
#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/movie_code_streams.h"

namespace {

constexpr int kKeyFramePasses = 16;
constexpr std::uint32_t kLumaBlocks = movie_picture::kLumaBlocks;
constexpr std::uint32_t kBlocks = movie_picture::kBlocks;

// Domains that stay inside both planes: rows 0-41, columns 0-151.
std::uint32_t domain_of(std::uint32_t n) { return 160 * (n % 42) + (n * 7) % 152; }

MovieBytes key_frame() {
  MovieCodeStream codes;
  for (std::uint32_t block = 0; block < kBlocks; ++block)
    codes.range4(block % 4, 40 + block % 48, domain_of(block));
  return movie_frame(movie_frame_flags::kKeyFrame, {}, codes.bytes());
}

// Per 32 blocks: a skip run of 14, a motion run of 8, 4 range blocks and an
// 8 x 8 range block where a group starts, the rest range blocks.
MovieBytes inter_frame() {
  const std::vector<std::uint32_t> addresses = movie_block_addresses();
  const std::array<std::int16_t, 4> vectors{0, 4, -324, 642};
  MovieCodeStream codes;
  const auto fits = [&](std::uint32_t block, std::int16_t vector) {
    const std::int64_t source = std::int64_t{addresses[block]} + vector;
    const std::int64_t bytes =
        block < kLumaBlocks ? movie_picture::kLumaBytes : movie_picture::kChromaBytes;
    return source >= 0 && source + 3 * 320 + 4 <= bytes;
  };
  for (const auto& [first, end] : {std::pair{0u, kLumaBlocks}, std::pair{kLumaBlocks, kBlocks}}) {
    std::uint32_t block = first;
    for (std::uint32_t step = 0; block < end; ++step) {
      const std::uint32_t left = end - block;
      if (step % 5 == 0) {
        const std::uint32_t run = std::min(left, 14u);
        codes.skip(run);
        block += run;
      } else if (step % 5 == 1) {
        const std::uint32_t vector = step % 4;
        std::uint32_t run = 0;
        while (run < std::min(left, 8u) && fits(block + run, vectors[vector])) ++run;
        if (run == 0) continue;
        codes.motion(vector, run);
        block += run;
      } else if (step % 5 == 2 && block % 4 == 0 && left >= 4 &&
                 (block < kLumaBlocks || (block - kLumaBlocks) % 1000 < 960)) {
        codes.range8(step % 8, 64, domain_of(step) % (160 * 34));
        block += 4;
      } else {
        codes.range4(step % 4, 60, domain_of(step));
        ++block;
      }
    }
  }
  return movie_frame(0, vectors, codes.bytes());
}

// The guest machine with the movie opened.
class DecoderSetUp {
 public:
  static void place(const MovieBytes& frame) { BenchmarkColourMovie::place(frame); }

 private:
  struct Machine {
    Machine() {
      prepare_guest_machine();
      bind_game_functions();
    }
  };
  Machine machine_;
  BenchmarkColourMovie movie_;
};

void decode_frames(benchmark::State& state, const MovieBytes& frame, int passes) {
  const DecoderSetUp set_up;
  set_up.place(frame);
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) game_call<GameFn::movie_decode_frame>();
    benchmark::DoNotOptimize(rd8(kBlockStateMap));
  }
}

void KeyFrame(benchmark::State& state) { decode_frames(state, key_frame(), kKeyFramePasses); }
BENCHMARK(KeyFrame)->Unit(benchmark::kMicrosecond);

void InterFrame(benchmark::State& state) { decode_frames(state, inter_frame(), 1); }
BENCHMARK(InterFrame)->Unit(benchmark::kMicrosecond);

// One lookup per pixel of both planes, read from a reference plane at even
// rows and columns as the domain samples are.
void brightness_passes(benchmark::State& state, int passes) {
  std::vector<std::uint8_t> reference(movie_picture::kLumaBytes + 2 * movie_picture::kLumaBytes);
  for (std::size_t i = 0; i < reference.size(); ++i)
    reference[i] = static_cast<std::uint8_t>(i * 13);
  std::vector<std::uint8_t> luma(movie_picture::kLumaBytes), chroma(movie_picture::kChromaBytes);
  std::array<std::uint8_t, 256> table;
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<std::uint8_t>((3 * i + 2) / 4);
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) {
      for (std::vector<std::uint8_t>* plane : {&luma, &chroma}) {
        const std::size_t rows = plane->size() / 320;
        for (std::size_t y = 0; y < rows; ++y)
          for (std::size_t x = 0; x < 320; ++x)
            (*plane)[320 * y + x] = table[reference[640 * y + 2 * x]];
      }
    }
    benchmark::DoNotOptimize(luma.data());
    benchmark::DoNotOptimize(chroma.data());
  }
}

void KeyFrameReference(benchmark::State& state) { brightness_passes(state, kKeyFramePasses); }
BENCHMARK(KeyFrameReference)->Unit(benchmark::kMicrosecond);

void InterFrameReference(benchmark::State& state) { brightness_passes(state, 1); }
BENCHMARK(InterFrameReference)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::MovieRateReporter reporter([](const std::string& name) {
    return name.find("Reference") == std::string::npos ? name + "Reference" : std::string{};
  });
  return bench_support::run_with_reporter(argc, argv, reporter);
}
