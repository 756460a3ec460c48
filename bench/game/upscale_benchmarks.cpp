// The upscale of a half-size 3D image (320 x 240 pixels of a 640 x 480 view)
// at detail level 2, which blends each pixel with its right neighbour and the
// one below, and at level 3, which blends within rows only; beside a memcpy of
// the 307200 bytes of the whole view that the upscale writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/all_bindings/bind_game_functions.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kBenchWindow = 0x01000000;
constexpr std::uint32_t kViewWidth = 640;
constexpr std::uint32_t kViewHeight = 480;
constexpr std::size_t kViewBytes = std::size_t{kViewWidth} * kViewHeight;

// A random half-blend table and a random half-size image in the window; made
// once, and the image put back before each upscale.
const std::vector<std::uint8_t>& prepare_view() {
  static std::vector<std::uint8_t> half_image;
  if (!half_image.empty()) return half_image;
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  std::mt19937 random(7);
  for (std::uint32_t at = 0; at < kHalfBlendTableBytes; ++at)
    wr8(kHalfBlendTable + at, static_cast<std::uint8_t>(random()));
  kRenderWindow.first_pixel().set(kBenchWindow);
  kRenderWindow.pitch().set(kViewWidth);
  kCamera.view_offset().set(0);
  kCamera.depth_pitch().set(kViewWidth / 2);
  kCamera.buffer_height().set(kViewHeight / 2);
  half_image.resize(kViewBytes);
  for (std::uint8_t& pixel : half_image) pixel = static_cast<std::uint8_t>(random());
  return half_image;
}

void MemcpyView(benchmark::State& state) {
  std::vector<std::uint8_t> from(kViewBytes, 0x5A);
  std::vector<std::uint8_t> to(kViewBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kViewBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kViewBytes));
}
BENCHMARK(MemcpyView);

void Upscale(benchmark::State& state) {
  const std::vector<std::uint8_t>& half_image = prepare_view();
  kDetailLevel.set(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    guest_copy_in(kBenchWindow, half_image.data(), half_image.size());
    state.ResumeTiming();
    game_call<GameFn::upscale_3d_view>();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kViewBytes));
}
BENCHMARK(Upscale)->Arg(2)->Arg(3);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("MemcpyView")
