// The flush of the game's 640x480 frame through the banked VESA driver and
// the runtime's bank emulation, which copies each bank in and out of the VGA
// window, beside a plain memcpy of the frame's 307200 bytes; and the marks
// and flush of ten small rectangles, as a frame of a dialog sends them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench/support/ratio_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::size_t kFixtureFrameBytes =
    std::size_t{VideoFixture::kWidth} * VideoFixture::kHeight;

// The video side started, with a test picture in the frame; made once.
void start_video() {
  static bool started = false;
  if (started) return;
  start_video_machine();
  for (std::size_t i = 0; i < kFixtureFrameBytes; ++i)
    wr8(VideoFixture::kFrame + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i * 7));
  started = true;
}

void MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> frame(kFixtureFrameBytes, 0x5A);
  std::vector<std::uint8_t> video(kFixtureFrameBytes);
  for (auto _ : state) {
    std::memcpy(video.data(), frame.data(), kFixtureFrameBytes);
    benchmark::DoNotOptimize(video.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFixtureFrameBytes));
}
BENCHMARK(MemcpyFrame);

void FlushWholeFrame(benchmark::State& state) {
  start_video();
  for (auto _ : state) {
    game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
    game_call<GameFn::flush_dirty_rows>();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFixtureFrameBytes));
}
BENCHMARK(FlushWholeFrame);

void MarkAndFlushTenRectangles(benchmark::State& state) {
  start_video();
  struct Rectangle {
    std::int32_t x1, y1, x2, y2;
  };
  constexpr std::array<Rectangle, 10> kRectangles = {{{10, 10, 41, 25},
                                                      {600, 12, 631, 27},
                                                      {300, 95, 340, 110},
                                                      {5, 200, 36, 215},
                                                      {420, 230, 451, 245},
                                                      {100, 300, 131, 315},
                                                      {500, 330, 531, 345},
                                                      {250, 400, 281, 415},
                                                      {40, 450, 71, 465},
                                                      {560, 460, 591, 475}}};
  for (auto _ : state) {
    for (const Rectangle& r : kRectangles)
      game_call<GameFn::mark_rect_dirty>(r.x1, r.y1, r.x2, r.y2);
    game_call<GameFn::flush_dirty_rows>();
  }
}
BENCHMARK(MarkAndFlushTenRectangles);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("MemcpyFrame")
