// Cost per space frame of the high-resolution pass over a 640 x 480 window at
// 2x and 4x: closing the pass (the game's values back, the render target into
// the large picture, every block folded into the frame) and composing the
// overlay's mask for a present, each beside a plain copy of the render
// target's bytes.

#include <benchmark/benchmark.h>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "bench/support/test_bytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/host/host_options.h"
#include "runtime/host/presenter_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/platform/host_clock.h"
#include "tests/support/fake_host_clock.h"

namespace {

using namespace hires;

constexpr std::uint32_t kFrame = 0x00200000;
constexpr std::uint32_t kScreenInfoFrame = 0x50534C;
constexpr std::size_t kFramePixels = kFrameWidth * kFrameHeight;

std::size_t target_bytes(int scale) {
  return kFramePixels * static_cast<std::size_t>(scale) * static_cast<std::size_t>(scale);
}

void game_function_without_effect() {}

// A space scene whose 3D window is the whole frame, with the game's own
// functions behind the entries doing nothing.
void prepare_scene(int scale) {
  // The overlay lives for a quarter second after the close; a clock that
  // stands still keeps every iteration inside it.
  static const ManualClock clock;
  static bool machine_ready = false;
  if (!machine_ready) {
    prepare_guest_machine();
    rt_bind_guest_map();
    for (const GameFn fn : {GameFn::N_hr_begin, GameFn::N_hr_end, GameFn::compute_viewport}) {
      const GameBinding binding{fn, &game_function<&game_function_without_effect>};
      install_game_bindings({&binding, 1});
    }
    set_host_clock(&clock);
    machine_ready = true;
  }
  g_host_options.render_scale = scale;
  const std::vector<std::uint8_t> frame = test_bytes(kFramePixels, 1);
  guest_copy_in(kFrame, frame.data(), frame.size());
  wr32(kScreenInfoFrame, kFrame);
  wr32(kWindowPixels, kFrame);
  wr32(kWindowPitch, kFrameWidth);
  wr32(kWindowWidth, kFrameWidth);
  wr32(kWindowHeight, kFrameHeight);
}

// Opens a pass from the space frame loop and draws a 3D view that changes
// every block.
void open_and_draw(const std::vector<std::uint8_t>& view) {
  game_call_returning_to<GameFn::rt_hook_hr_begin>(kSpaceFrameLoopFirst);
  guest_copy_in(kRenderTarget, view.data(), view.size());
}

void count_pixels(benchmark::State& state) {
  state.counters["ns_per_target_pixel"] = benchmark::Counter(
      static_cast<double>(target_bytes(static_cast<int>(state.range(0)))) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CopyRenderTarget(benchmark::State& state) {
  const std::size_t bytes = target_bytes(static_cast<int>(state.range(0)));
  const std::vector<std::uint8_t> source = test_bytes(bytes, 2);
  std::vector<std::uint8_t> target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::ClobberMemory();
  }
  count_pixels(state);
}
BENCHMARK(CopyRenderTarget)->Arg(2)->Arg(4);

void CloseHiresPass(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  prepare_scene(scale);
  const std::vector<std::uint8_t> view = test_bytes(target_bytes(scale), 3);
  for (auto _ : state) {
    state.PauseTiming();
    open_and_draw(view);
    state.ResumeTiming();
    rt_close_hires_pass();
  }
  count_pixels(state);
}
BENCHMARK(CloseHiresPass)->Arg(2)->Arg(4);

void ComposeHiresOverlay(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  prepare_scene(scale);
  open_and_draw(test_bytes(target_bytes(scale), 3));
  rt_close_hires_pass();
  g_presenter.last_frame = {guest_ptr(kFrame), kFrameWidth, kFrameHeight};
  HiresPicture picture;
  for (auto _ : state) {
    if (!rt_compose_hires_overlay(picture)) state.SkipWithError("no overlay");
    benchmark::DoNotOptimize(picture);
    benchmark::ClobberMemory();
  }
  count_pixels(state);
}
BENCHMARK(ComposeHiresOverlay)->Arg(2)->Arg(4);

}  // namespace

int main(int argc, char** argv) {
  // "CloseHiresPass/4" against "CopyRenderTarget/4".
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    return "CopyRenderTarget" + name.substr(name.find('/'));
  });
}
