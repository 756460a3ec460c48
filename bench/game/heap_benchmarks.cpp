// malloc/free pairs of the run-time library's heap in guest memory, beside
// the host C library's malloc and free of the same sizes.

#include <benchmark/benchmark.h>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"

#include <array>
#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/crt/startup.h"

namespace {

// Sizes the game asks for: list nodes, records, name buffers, tables.
constexpr std::array<std::uint32_t, 8> kSizes = {12, 32, 100, 16, 256, 48, 1024, 24};
constexpr std::size_t kLiveBlocks = 64;  // blocks that stay between the pairs

void prepare_machine() {
  prepare_guest_machine();
  bind_game_functions();
  crt_reset_library();
}

void HostMallocFree(benchmark::State& state) {
  std::array<void*, kLiveBlocks> live{};
  for (std::size_t i = 0; i < live.size(); ++i) live[i] = std::malloc(kSizes[i % kSizes.size()]);
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::size_t slot = turn % kLiveBlocks;
    std::free(live[slot]);
    live[slot] = std::malloc(kSizes[turn % kSizes.size()]);
    benchmark::DoNotOptimize(live[slot]);
    ++turn;
  }
  for (void* block : live) std::free(block);
}
BENCHMARK(HostMallocFree);

void GuestMallocFree(benchmark::State& state) {
  prepare_machine();
  std::array<std::uint32_t, kLiveBlocks> live{};
  for (std::size_t i = 0; i < live.size(); ++i)
    live[i] = game_call<GameFn::malloc>(kSizes[i % kSizes.size()]);
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::size_t slot = turn % kLiveBlocks;
    game_call<GameFn::free>(live[slot]);
    live[slot] = game_call<GameFn::malloc>(kSizes[turn % kSizes.size()]);
    benchmark::DoNotOptimize(live[slot]);
    ++turn;
  }
}
BENCHMARK(GuestMallocFree);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("HostMallocFree")
