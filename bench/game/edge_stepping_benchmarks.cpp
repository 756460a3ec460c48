// One row of a tall textured, lit and fogged triangle as a span routine ends
// it: the edge advance through the guest-to-host map, which calls the mode's
// left-edge routine through the map in its turn. Beside it the same row's
// work as direct native calls: the left-edge step and the edges' own
// additions on the same record. Each benchmark iteration is 100,000 rows.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/edge_stepping.h"
#include "game/render3d/render3d_bindings.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::int32_t kBenchRows = 100000;

void prepare_tall_triangle() {
  prepare_guest_machine();
  rt_bind_guest_map();
  install_game_bindings(render3d_bindings());
  SpanState::edge_record.set(kEdgeRecord.address());
  // A drawing buffer with room for every row, the triangle in its top row.
  kCamera.buffer_height().set(kBenchRows + 2);
  kCamera.line_pitch().set(1);
  kCamera.view_offset().set(0);
  kRenderWindow.first_pixel().set(0);
  SpanState::screen_row.set(0);
  SpanState::left_step_routine.set(guest_address_of(GameFn::step_left_edge_lft));
  SpanState::left_turn_routine.set(guest_address_of(GameFn::turn_left_edge_lft));
  kEdgeRecord.slope_tb().set(0x3000);
  kEdgeRecord.slope_tm().set(-0x5000);
  kEdgeRecord.depth_step().set(7);
  kEdgeRecord.light().step().fraction().set(0x31000000);
  kEdgeRecord.light().step().whole().set(256);
  kEdgeRecord.fog().step().fraction().set(0x53000000);
  kEdgeRecord.u_step().fraction().set(0x71000000);
  kEdgeRecord.v_step().fraction().set(0x13000000);
  kEdgeRecord.v_step().texel_step().set(256);
  kEdgeRecord.v_step().row_length().set(256);
}

void start_rows() {
  kEdgeRecord.rows_1().set(kBenchRows + 1);
  kEdgeRecord.rows_2().set(1);
  kEdgeRecord.xl().set(0);
  kEdgeRecord.xr().set(0);
}

void RowsThroughTheMap(benchmark::State& state) {
  prepare_tall_triangle();
  const std::uint32_t advance = guest_address_of(GameFn::advance_edges_left_depth);
  for (auto _ : state) {
    start_rows();
    for (std::int32_t row = 0; row < kBenchRows; ++row)
      benchmark::DoNotOptimize(game_call_address(advance));
  }
}
BENCHMARK(RowsThroughTheMap);

void RowsNative(benchmark::State& state) {
  prepare_tall_triangle();
  for (auto _ : state) {
    start_rows();
    for (std::int32_t row = 0; row < kBenchRows; ++row) {
      kEdgeRecord.rows_1().set(kEdgeRecord.rows_1().get() - 1);
      kEdgeRecord.xr().set(wrapping_add(kEdgeRecord.xr().get(), kEdgeRecord.slope_tb().get()));
      kEdgeRecord.xl().set(wrapping_add(kEdgeRecord.xl().get(), kEdgeRecord.slope_tm().get()));
      kEdgeRecord.depth().set(kEdgeRecord.depth().get() +
                              static_cast<std::uint32_t>(kEdgeRecord.depth_step().get()));
      step_left_edge_lft();
    }
    benchmark::DoNotOptimize(kEdgeRecord.xl().get());
  }
}
BENCHMARK(RowsNative);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("RowsNative")
