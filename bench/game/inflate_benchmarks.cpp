// The game's inflate against zlib's on the same deflate streams: text-like
// and picture-like data of a few MB each. The game's inflate runs as in the
// game: window, input buffer and output block in guest memory, the input
// refilled and the window flushed through the reader's routines (the refill
// served from host memory in place of the archive file). After the runs it
// prints, per kind of data, how many times longer it takes than zlib's.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/support/guest_machine.h"
#include "bench/support/inflate_comparison.h"
#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"
#include "tests/game/resources/inflate_member.h"

namespace {

using bench_support::InflateSample;

void no_sound_service() {}

// The guest machine with the game's functions bound, the inflate's tables in
// the game's data and the reader's blocks allocated; made once.
InflateMember& game_member() {
  static std::optional<ScopedGameFunction> sound;
  static std::optional<ScopedGameFunction> refill;
  static std::optional<InflateMember> member;
  if (!member) {
    prepare_guest_machine();
    bind_game_functions();
    sound.emplace(GameFn::sound_service, &game_function<&no_sound_service>);
    refill.emplace(GameFn::zip_fill_input, &game_function<&fill_input_from_member_source>);
    poke_inflate_tables();
    member.emplace();
  }
  return *member;
}

void run_game(benchmark::State& state, const InflateSample& sample) {
  InflateMember& member = game_member();
  const auto size = static_cast<std::uint32_t>(sample.data.size());
  for (auto _ : state) {
    state.PauseTiming();
    member.prepare(sample.stream, size);
    state.ResumeTiming();
    const std::uint32_t result = game_call<GameFn::inflate_member>();
    game_call<GameFn::release_fixed_tables>();
    if (result != 0) state.SkipWithError("inflate failed");
  }
  bench_support::finish_inflate_runs(state, sample, member.output());
}

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_inflate_comparison(argc, argv, "game", run_game);
}
