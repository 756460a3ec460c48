// The busy cursor's step, which the sound service runs on every pass and so
// every free of a block, while nothing is due: not armed, or armed with its
// deadline ahead. Beside it the call of a game function that only returns
// -1 through the same function table, the least any call costs.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/binding/game_function.h"
#include "game/records/cursor_shape_state.h"
#include "game/locations/location_bindings.h"
#include "game/records/game_clock.h"
#include "game/shell/shell_bindings.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kStep = 2;

void prepare_machine(std::int32_t deadline) {
  prepare_guest_machine();
  install_game_bindings(shell_bindings());
  install_game_bindings(cursor_bindings());
  wr32(kGameClock, 1000);
  CursorShapeState::busy_deadline.set(deadline);
}

void EmptyGameCall(benchmark::State& state) {
  prepare_machine(0);
  for (auto _ : state) benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
}
BENCHMARK(EmptyGameCall);

void BusyStepNotArmed(benchmark::State& state) {
  prepare_machine(0);
  for (auto _ : state) benchmark::DoNotOptimize(game_call<GameFn::set_busy_cursor>(kStep));
}
BENCHMARK(BusyStepNotArmed);

void BusyStepBeforeItsDeadline(benchmark::State& state) {
  prepare_machine(1100);
  for (auto _ : state) benchmark::DoNotOptimize(game_call<GameFn::set_busy_cursor>(kStep));
}
BENCHMARK(BusyStepBeforeItsDeadline);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("EmptyGameCall")
