// setup's inflate against zlib's on the same deflate streams: text-like data
// and picture-like data of a few MB each. After the runs it prints, per kind
// of data, how many times longer our inflate takes than zlib's.
#include <benchmark/benchmark.h>

#include "bench/support/inflate_comparison.h"
#include "setup/core/inflate.h"

namespace {

void run_own(benchmark::State& state, const bench_support::InflateSample& sample) {
  Bytes out(sample.data.size());
  for (auto _ : state) {
    if (!inflate(sample.stream, out).has_value()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  bench_support::finish_inflate_runs(state, sample, out);
}

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_inflate_comparison(argc, argv, "own", run_own);
}
