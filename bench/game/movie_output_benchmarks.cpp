// The screen output of decoded movie frames, their decoding excluded: a
// colour movie drawn through output_frame_to_screen in the 320 x 200 x 16
// mode (two banks through the VESA bank routine and the runtime's 4F05h)
// after an inter frame, whose unchanged blocks are passed by, and after a
// key frame, whose every block is drawn; and output_movie_frame_16 doubling
// a 320 x 200 hi-colour frame to 640 x 400 on the 640 x 480 x 16 screen.
// Beside them, a plain host loop that packs the same planes into 16-bit
// pixels plus a memcpy of the screen bytes (128000, or 256000 doubled).
// Printed: output frames a second over the movie's 15, and the time over the
// reference's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/movie_machine.h"
#include "bench/support/movie_rate_reporter.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_records.h"
#include "game/movies/screen_output.h"
#include "game/video/vesa_queries.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/movie_code_streams.h"

namespace {

namespace output_picture = movie_picture;

constexpr std::uint32_t kDoubledFrame = 0x00400000;
constexpr std::uint32_t kScreenBytes = 320 * 200 * 2;
constexpr std::uint32_t kDoubledScreenBytes = 640 * 400 * 2;

// A colour movie opened for 16-bit output on the 320 x 200 x 16 screen,
// drawn through the VESA bank routine.
class MovieScreen {
 public:
  MovieScreen() {
    VideoFixture::set_vesa_mode(0x10E);
    wr8(kWindowAUsable, 3);
    wr8(kBankShift, 0);
  }

  static void decode(const MovieBytes& frame) {
    BenchmarkColourMovie::place(frame);
    game_call<GameFn::movie_decode_frame>();
  }

  // Draws the frame once at its place, so that the next outputs draw by the
  // block states, and keeps the state map that the decoder left.
  void settle() {
    states_.resize(output_picture::kBlocks);
    guest_copy_out(states_.data(), kBlockStateMap, states_.size());
    game_call<GameFn::output_frame_to_screen>();
  }
  void restore_states() const { guest_copy_in(kBlockStateMap, states_.data(), states_.size()); }

 private:
  struct Machine {
    Machine() { start_video_machine(); }
  };
  Machine machine_;
  BenchmarkColourMovie movie_{guest_address_of(GameFn::bank_set_vesa)};
  std::vector<std::uint8_t> states_;
};

// An inter frame that codes a quarter of the luma blocks afresh and skips
// the rest and all the chroma.
MovieBytes quarter_coded_frame() {
  MovieCodeStream codes;
  for (std::uint32_t block = 0; block < output_picture::kLumaBlocks; block += 32) {
    codes.skip(24);
    for (int i = 0; i < 8; ++i) codes.raw(RawBlock{});
  }
  codes.skip(output_picture::kChromaBlocks);
  return movie_frame(0, {}, codes.bytes());
}

void output_frames(benchmark::State& state, bool key) {
  MovieScreen screen;
  RandomMovieFrames frames(movie_block_addresses(), true, 11);
  MovieScreen::decode(frames.next(true));
  // Blocks skipped in two frames in a row come out unchanged.
  if (!key) {
    const MovieBytes inter = quarter_coded_frame();
    MovieScreen::decode(inter);
    MovieScreen::decode(inter);
  }
  std::int64_t drawn = 0;
  for (std::uint32_t i = 0; i < output_picture::kLumaBlocks; ++i)
    drawn += rd8(kBlockStateMap + i) != kBlockUnchanged ? 1 : 0;
  screen.settle();
  for (auto _ : state) {
    screen.restore_states();
    game_call<GameFn::output_frame_to_screen>();
  }
  state.counters["blocks_drawn"] = static_cast<double>(drawn);
}

void OutputAfterInterFrame(benchmark::State& state) { output_frames(state, false); }
BENCHMARK(OutputAfterInterFrame)->Unit(benchmark::kMicrosecond);

void OutputAfterKeyFrame(benchmark::State& state) { output_frames(state, true); }
BENCHMARK(OutputAfterKeyFrame)->Unit(benchmark::kMicrosecond);

void OutputDoubled(benchmark::State& state) {
  start_video_machine();
  VideoFixture::set_vesa_mode(0x111);
  for (std::uint32_t i = 0; i < kScreenBytes; ++i)
    wr8(kDoubledFrame + i, static_cast<std::uint8_t>(i * 13 + (i >> 9)));
  if (game_call<GameFn::lock_movie_buffers>(16, 40, 1u, kDoubledFrame) != 1) std::abort();
  for (auto _ : state) game_call<GameFn::call_frame_output_routine>();
  game_call<GameFn::unlock_movie_buffers>();
}
BENCHMARK(OutputDoubled)->Unit(benchmark::kMicrosecond);

// T(U) << 11 | S(Y) << 5 | T(V) for every pixel of host planes, then the
// screen bytes copied.
void pack_and_copy(benchmark::State& state, std::uint32_t screen_bytes) {
  std::vector<std::uint8_t> luma(output_picture::kLumaBytes), chroma(output_picture::kChromaBytes);
  for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < chroma.size(); ++i) chroma[i] = static_cast<std::uint8_t>(i * 5);
  std::vector<std::uint16_t> pixels(output_picture::kWidth * output_picture::kHeight);
  std::vector<std::uint8_t> screen(screen_bytes);
  for (auto _ : state) {
    for (std::uint32_t y = 0; y < output_picture::kHeight; ++y) {
      const std::uint8_t* u = chroma.data() + 320 * (y / 2);
      const std::uint8_t* v = u + 160;
      for (std::uint32_t x = 0; x < output_picture::kWidth; ++x)
        pixels[320 * y + x] = static_cast<std::uint16_t>((u[x / 2] >> 3) << 11 |
                                                         (luma[320 * y + x] >> 2) << 5 |
                                                         (v[x / 2] >> 3));
    }
    benchmark::DoNotOptimize(pixels.data());
    for (std::uint32_t at = 0; at < screen_bytes; at += kScreenBytes)
      std::memcpy(screen.data() + at, pixels.data(), std::min(kScreenBytes, screen_bytes - at));
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}

void PackAndCopyReference(benchmark::State& state) { pack_and_copy(state, kScreenBytes); }
BENCHMARK(PackAndCopyReference)->Unit(benchmark::kMicrosecond);

void PackAndCopyDoubledReference(benchmark::State& state) {
  pack_and_copy(state, kDoubledScreenBytes);
}
BENCHMARK(PackAndCopyDoubledReference)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::MovieRateReporter reporter([](const std::string& name) -> std::string {
    if (name.find("Reference") != std::string::npos) return {};
    return name.find("Doubled") != std::string::npos ? "PackAndCopyDoubledReference"
                                                     : "PackAndCopyReference";
  });
  return bench_support::run_with_reporter(argc, argv, reporter);
}
