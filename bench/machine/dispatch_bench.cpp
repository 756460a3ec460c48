// Cost of reaching game code: a lookup in the guest-to-host map and a direct
// game call through the function table, beside an empty native call.

#include <benchmark/benchmark.h>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::uint32_t add(std::uint32_t a, std::uint32_t b) { return a + b; }

[[gnu::noinline]] std::uint32_t native_add(std::uint32_t a, std::uint32_t b) {
  benchmark::ClobberMemory();
  return a + b;
}

void prepare_machine() {
  prepare_guest_machine();
  rt_bind_guest_map();
}

void EmptyNativeCall(benchmark::State& state) {
  std::uint32_t sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum = native_add(sum, 1));
}
BENCHMARK(EmptyNativeCall);

void FindHostFunction(benchmark::State& state) {
  prepare_machine();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt_find_host_function(kGuestMap[i].guest_address));
    i = (i + 97) % kGuestMapCount;  // spread the probes over the whole map
  }
}
BENCHMARK(FindHostFunction);

void DirectGameCall(benchmark::State& state) {
  prepare_machine();
  ScopedGameFunction body(GameFn::list_push, &game_function<&add>);
  std::uint32_t sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum = game_call<GameFn::list_push>(sum, 1u));
}
BENCHMARK(DirectGameCall);

void CallThroughTheMap(benchmark::State& state) {
  prepare_machine();
  ScopedGameFunction body(GameFn::list_push, &game_function<&add>);
  std::uint32_t sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum = game_call_address(0x42B4C5, sum, 1u));
}
BENCHMARK(CallThroughTheMap);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("EmptyNativeCall")
