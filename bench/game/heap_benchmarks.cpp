// malloc/free pairs of the run-time library's heap in guest memory, beside
// the host C library's malloc and free of the same sizes in the same order.
// Each case keeps a number of blocks live; every turn frees one of them,
// picked in a scattered order, and allocates a block of another size in its
// place. The 64-block cases carry the plain names; the ratio printed for each
// guest case is against the host case with as many blocks.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"

namespace {

// Sizes the game asks for: list nodes, records, name buffers, tables.
constexpr std::array<std::uint32_t, 11> kSizes = {12, 32, 100, 16, 256, 48, 1024, 24, 72, 8, 160};
constexpr std::array<std::size_t, 3> kLiveBlockCounts = {64, 1024, 4096};
constexpr std::size_t kTurns = 1 << 14;  // a power of two: the turn wraps by a mask

// The slot each turn frees and the size it then asks for, the same for the
// host and the guest; a fixed seed keeps runs comparable.
struct Turns {
  std::vector<std::uint32_t> slots;
  std::vector<std::uint32_t> sizes;
};

Turns make_turns(std::size_t live_blocks) {
  std::mt19937 random(static_cast<std::uint32_t>(live_blocks));
  std::uniform_int_distribution<std::uint32_t> slot(0, static_cast<std::uint32_t>(live_blocks - 1));
  std::uniform_int_distribution<std::size_t> size(0, kSizes.size() - 1);
  Turns turns;
  for (std::size_t i = 0; i < kTurns; ++i) {
    turns.slots.push_back(slot(random));
    turns.sizes.push_back(kSizes[size(random)]);
  }
  return turns;
}

std::uint32_t first_size(std::size_t slot) { return kSizes[slot % kSizes.size()]; }

void host_malloc_free(benchmark::State& state, std::size_t live_blocks) {
  const Turns turns = make_turns(live_blocks);
  std::vector<void*> live(live_blocks);
  for (std::size_t i = 0; i < live.size(); ++i) live[i] = std::malloc(first_size(i));
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::size_t at = turn++ & (kTurns - 1);
    const std::uint32_t slot = turns.slots[at];
    std::free(live[slot]);
    void* block = std::malloc(turns.sizes[at]);
    benchmark::DoNotOptimize(block);
    live[slot] = block;
  }
  for (void* block : live) std::free(block);
}

void guest_malloc_free(benchmark::State& state, std::size_t live_blocks) {
  prepare_guest_machine();
  bind_game_functions();
  const Turns turns = make_turns(live_blocks);
  std::vector<std::uint32_t> live(live_blocks);
  for (std::size_t i = 0; i < live.size(); ++i)
    live[i] = game_call<GameFn::malloc>(first_size(i));
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::size_t at = turn++ & (kTurns - 1);
    const std::uint32_t slot = turns.slots[at];
    game_call<GameFn::free>(live[slot]);
    std::uint32_t block = game_call<GameFn::malloc>(turns.sizes[at]);
    benchmark::DoNotOptimize(block);
    live[slot] = block;
  }
}

std::string case_name(const char* side, std::size_t live_blocks) {
  std::string name = std::string(side) + "MallocFree";
  return live_blocks == kLiveBlockCounts[0] ? name : name + "/" + std::to_string(live_blocks);
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::size_t live_blocks : kLiveBlockCounts) {
    benchmark::RegisterBenchmark(case_name("Host", live_blocks).c_str(), host_malloc_free,
                                 live_blocks);
    benchmark::RegisterBenchmark(case_name("Guest", live_blocks).c_str(), guest_malloc_free,
                                 live_blocks);
  }
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    return name.rfind("Guest", 0) == 0 ? "Host" + name.substr(5) : std::string();
  });
}
