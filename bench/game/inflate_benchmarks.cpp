// The game's inflate against zlib's on the same deflate streams: text-like
// and picture-like data of a few MB each. The game's inflate runs as in the
// game: window, input buffer and output block in guest memory, the input
// refilled and the window flushed through the reader's routines (the refill
// served from host memory in place of the archive file). After the runs it
// prints, per kind of data, how many times longer it takes than zlib's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/binding/game_function.h"
#include "game/crt/startup.h"
#include "tests/game/resources/inflate_member.h"

namespace {

constexpr std::size_t kDataBytes = 4 << 20;

struct Sample {
  std::string kind;
  Bytes data;
  Bytes stream;
};

bool zlib_inflate(const Bytes& stream, Bytes& out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = ::inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return result == Z_STREAM_END;
}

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
    crt_reset_library();
    sound.emplace(GameFn::sound_service, &game_function<&no_sound_service>);
    refill.emplace(GameFn::zip_fill_input, &game_function<&fill_input_from_member_source>);
    poke_inflate_tables();
    member.emplace();
  }
  return *member;
}

void run_game(benchmark::State& state, const Sample& sample) {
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
  if (member.output() != sample.data) state.SkipWithError("inflate gave other bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.data.size()));
}

void run_zlib(benchmark::State& state, const Sample& sample) {
  Bytes out(sample.data.size());
  for (auto _ : state) {
    if (!zlib_inflate(sample.stream, out)) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != sample.data) state.SkipWithError("inflate gave other bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.data.size()));
}

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<Sample> samples = [] {
    std::vector<Sample> list;
    for (auto& [kind, data] : {std::pair{std::string("text"), text_like_bytes(kDataBytes, 1)},
                               std::pair{std::string("picture"), picture_like_bytes(kDataBytes, 2)}}) {
      list.push_back({kind, data, zlib_deflate(data, 6, Z_DEFAULT_STRATEGY)});
    }
    return list;
  }();
  for (const Sample& sample : samples) {
    benchmark::RegisterBenchmark(("inflate/game/" + sample.kind).c_str(), run_game, sample)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("inflate/zlib/" + sample.kind).c_str(), run_zlib, sample)
        ->Unit(benchmark::kMillisecond);
  }
  // Each run of the game's inflate is compared with zlib's on the same data.
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    const std::size_t game = name.find("/game/");
    if (game == std::string::npos) return std::string();
    return std::string(name).replace(game, 6, "/zlib/");
  });
}
