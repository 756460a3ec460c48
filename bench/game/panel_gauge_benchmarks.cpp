// The space panels' gauges, which the mode-9 screen redraws every frame: one
// whole gauge of each style, each beside a memcpy of the bytes of the
// rectangle it marks into a frame-wide buffer. The bars show half of their
// range (the default bar with its pointer, and once with its sub-strip), the
// cell styles a cursor on cell 3 of 6 full ones, so that every part of each
// style is drawn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/frame_share_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kGauge = 0x00600000;
constexpr std::uint32_t kSystem = 0x00600100;
constexpr std::uint32_t kPicture = 0x00601000;
constexpr std::int32_t kPictureWidth = 120;
constexpr std::int32_t kPictureHeight = 16;

// The video side, the drawing state, the pointer scale of the game's data
// and the gauge's picture; made once.
void start_gauges() {
  static bool started = false;
  if (started) return;
  start_video_machine();
  VideoFixture::poke_drawing_image();
  wrf64(0x4F3E29, 100.0);
  wrf64(0x4F3E31, 120.0);
  wr16(kPicture, kPictureWidth);
  wr16(kPicture + 2, kPictureHeight);
  for (std::int32_t i = 0; i < kPictureWidth * kPictureHeight; ++i)
    wr8(kPicture + 4 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(0x40 + i % 7));
  started = true;
}

GaugeItem make_gauge(std::uint8_t flags, std::uint8_t flags2, std::int32_t a, std::int32_t b) {
  start_gauges();
  const GaugeItem gauge(kGauge);
  gauge.first_value().set(a);
  gauge.second_value().set(b);
  gauge.x().set(200);
  gauge.y().set(100);
  gauge.flags().set(flags);
  gauge.flags2().set(flags2);
  gauge.bitmap().set(kPicture);
  ShipSystem(kSystem).share().set(50);
  gauge.system().set(kSystem);
  return gauge;
}

void MemcpyRows(benchmark::State& state) {
  const auto width = static_cast<std::size_t>(state.range(0));
  const auto rows = static_cast<std::size_t>(state.range(1));
  std::vector<std::uint8_t> gauge(width * rows, 0x5A);
  std::vector<std::uint8_t> frame(VideoFixture::kWidth * rows);
  for (auto _ : state) {
    for (std::size_t row = 0; row < rows; ++row)
      std::memcpy(frame.data() + row * VideoFixture::kWidth, gauge.data() + row * width, width);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyRows)
    ->Args({120, 18})
    ->Args({120, 20})
    ->Args({126, 26})
    ->Args({102, 20})
    ->Args({109, 20})
    ->Args({120, 27});

void draw_gauge(benchmark::State& state, std::uint8_t flags, std::uint8_t flags2) {
  const bool cells = (flags & kGaugeBoxedCells) != 0 ||
                     (flags2 & (kGaugeBevelCells | kGaugePictureCells)) != 0;
  const GaugeItem gauge = make_gauge(flags, flags2, cells ? 3 : 50, cells ? 6 : 50);
  for (auto _ : state) {
    game_call<GameFn::gauge_draw>(gauge.address());
    benchmark::ClobberMemory();
  }
}

void GaugeDefaultBar(benchmark::State& state) { draw_gauge(state, 0, 0); }
BENCHMARK(GaugeDefaultBar);
void GaugeDefaultBarWithSubStrip(benchmark::State& state) { draw_gauge(state, 0, kGaugeSubStrip); }
BENCHMARK(GaugeDefaultBarWithSubStrip);
void GaugeTwinBar(benchmark::State& state) { draw_gauge(state, 0, kGaugeTwinBar); }
BENCHMARK(GaugeTwinBar);
void GaugeBoxedCells(benchmark::State& state) { draw_gauge(state, kGaugeBoxedCells, 0); }
BENCHMARK(GaugeBoxedCells);
void GaugeBevelCells(benchmark::State& state) { draw_gauge(state, 0, kGaugeBevelCells); }
BENCHMARK(GaugeBevelCells);
void GaugePictureCells(benchmark::State& state) { draw_gauge(state, 0, kGaugePictureCells); }
BENCHMARK(GaugePictureCells);

std::string reference_of(const std::string& name) {
  if (name == "GaugeDefaultBar") return "MemcpyRows/120/18";
  if (name == "GaugeDefaultBarWithSubStrip") return "MemcpyRows/120/27";
  if (name == "GaugeTwinBar") return "MemcpyRows/120/20";
  if (name == "GaugeBoxedCells") return "MemcpyRows/126/26";
  if (name == "GaugeBevelCells") return "MemcpyRows/102/20";
  if (name == "GaugePictureCells") return "MemcpyRows/109/20";
  return {};
}

// Every benchmark with a reference is a frame's work on the space screens.
std::optional<bench_support::FrameBudget> budget_of(const std::string& name) {
  if (reference_of(name).empty()) return std::nullopt;
  return bench_support::FrameBudget{bench_support::kSpaceFrame};
}

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_frame_shares(argc, argv, reference_of, budget_of);
}
