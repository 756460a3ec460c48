// sprintf("%d %s") of the run-time library on guest memory, beside the host
// C library's snprintf formatting the same values.

#include <benchmark/benchmark.h>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"

#include <array>
#include <cstdio>

#include "game/binding/game_function.h"
#include "game/crt/crt_text_bindings.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Guest addresses, spaced so nothing overlaps: the format has 16 bytes and needs 6, and the text
// has 240 and needs 8.
constexpr std::uint32_t kFormat = 0x100000;
constexpr std::uint32_t kText = 0x100010;
constexpr std::uint32_t kBuffer = 0x100100;

void prepare_machine() {
  prepare_guest_machine();
  install_game_bindings(crt_text_bindings());
  // The counts include the terminating zero: five characters and the zero here, seven and the zero
  // for the text.
  guest_copy_in(kFormat, "%d %s", 6);
  guest_copy_in(kText, "credits", 8);
}

void HostSnprintf(benchmark::State& state) {
  std::array<char, 64> buffer{};
  std::int32_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(buffer.data(), buffer.size(), "%d %s", ++value, "credits"));
    // The returned length alone would not keep the buffer's bytes observable; this makes the
    // compiler treat them as read.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(HostSnprintf);

void GuestSprintf(benchmark::State& state) {
  prepare_machine();
  std::int32_t value = 0;
  for (auto _ : state) {
    // The value counts up from 1 as on the host side, so equal iterations format equally many
    // digits.
    benchmark::DoNotOptimize(game_call<GameFn::sprintf>(kBuffer, kFormat, ++value, kText));
  }
}
BENCHMARK(GuestSprintf);

}  // namespace

// Must match the name of the host function registered above.
MERIX_BENCHMARK_MAIN_WITH_REFERENCE("HostSnprintf")
