// setup's inflate against zlib's on the same deflate streams: text-like data
// and picture-like data of a few MB each. After the runs it prints, per kind
// of data, how many times longer our inflate takes than zlib's.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/support/inflate_comparison.h"
#include "setup/core/inflate.h"

namespace {

// Our inflate hands its output on in pieces; they are gathered into one
// buffer, as zlib's inflate fills one.
void run_own(benchmark::State& state, const bench_support::InflateSample& sample) {
  Bytes out(sample.data.size());
  for (auto _ : state) {
    std::size_t at = 0;
    const auto gather = [&](std::span<const std::uint8_t> piece) {
      if (piece.size() > out.size() - at) return false;
      std::memcpy(out.data() + at, piece.data(), piece.size());
      at += piece.size();
      return true;
    };
    if (!inflate(sample.stream, out.size(), gather).has_value())
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  bench_support::finish_inflate_runs(state, sample, out);
}

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_inflate_comparison(argc, argv, "own", run_own);
}
