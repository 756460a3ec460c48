// Cost of reaching game code: a lookup in the guest-to-host map and a direct
// game call through the function table, beside an empty native call and a
// native call through a table of pointers, the least that any design with
// replaceable bindings pays.

#include <benchmark/benchmark.h>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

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

// Guest entry addresses spread over the whole map, stepped through with a
// mask so that nothing but the lookup itself varies between iterations.
constexpr std::size_t kSpreadCount = 1024;
constexpr std::size_t kSpreadMask = kSpreadCount - 1;
static_assert((kSpreadCount & kSpreadMask) == 0);

const std::array<std::uint32_t, kSpreadCount>& spread_addresses() {
  static const std::array<std::uint32_t, kSpreadCount> addresses = [] {
    std::array<std::uint32_t, kSpreadCount> table{};
    for (std::size_t i = 0; i < kSpreadCount; ++i)
      table[i] = kGuestMap[i * 97 % kGuestMapCount].guest_address;
    return table;
  }();
  return addresses;
}

void EmptyNativeCall(benchmark::State& state) {
  std::uint32_t sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum = native_add(sum, 1));
}
BENCHMARK(EmptyNativeCall);

// A table of native functions, read at every call as the function table is.
using NativeFunction = std::uint32_t (*)(std::uint32_t, std::uint32_t);
std::array<NativeFunction, kGameFunctionCount> g_native_table{};

void NativeIndirectCall(benchmark::State& state) {
  g_native_table.fill(&native_add);
  constexpr auto kEntry = static_cast<std::size_t>(GameFn::list_push);
  std::uint32_t sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum = g_native_table[kEntry](sum, 1));
}
BENCHMARK(NativeIndirectCall);

void FindHostFunction(benchmark::State& state) {
  prepare_machine();
  const auto& addresses = spread_addresses();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt_find_host_function(addresses[i]));
    i = (i + 1) & kSpreadMask;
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
  const auto& addresses = spread_addresses();
  std::deque<ScopedGameFunction> bodies;
  for (std::uint32_t address : addresses)
    bodies.emplace_back(rt_find_host_function(address)->function, &game_function<&add>);
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sum = game_call_address(addresses[i], sum, 1u));
    i = (i + 1) & kSpreadMask;
  }
}
BENCHMARK(CallThroughTheMap);

// Every call against the native call through a table, the game calls also
// against the empty native call, and a call through the map also against a
// direct game call of the same function.
class DispatchReporter : public bench_support::RatioReporter {
 public:
  DispatchReporter() : RatioReporter([](const std::string&) { return "NativeIndirectCall"; }) {}

  void Finalize() override {
    RatioReporter::Finalize();
    print_ratio("DirectGameCall", "EmptyNativeCall");
    print_ratio("CallThroughTheMap", "EmptyNativeCall");
    print_ratio("CallThroughTheMap", "DirectGameCall");
  }
};

}  // namespace

int main(int argc, char** argv) {
  DispatchReporter reporter;
  return bench_support::run_with_reporter(argc, argv, reporter);
}
