// Benchmarks of an inflate against zlib's on the same raw deflate streams:
// text-like and picture-like data of a few MB each. After the runs they print,
// per kind of data, how many times longer the inflate takes than zlib's.
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/ratio_main.h"
#include "tests/support/deflate_data.h"

namespace bench_support {

struct InflateSample {
  std::string kind;
  Bytes data;
  Bytes stream;
};

// zlib's inflate of a raw deflate stream into `out`, which holds exactly the
// decoded size; false unless the stream ends there.
inline bool zlib_raw_inflate(const Bytes& stream, Bytes& out) {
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

// After a benchmark's runs: checks the bytes the last run gave and counts the
// bytes decoded.
inline void finish_inflate_runs(benchmark::State& state, const InflateSample& sample,
                                const Bytes& output) {
  if (output != sample.data) state.SkipWithError("inflate gave other bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.data.size()));
}

inline void run_zlib_inflate(benchmark::State& state, const InflateSample& sample) {
  Bytes out(sample.data.size());
  for (auto _ : state) {
    if (!zlib_raw_inflate(sample.stream, out)) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  finish_inflate_runs(state, sample, out);
}

using InflateRunner = void (*)(benchmark::State&, const InflateSample&);

// Registers, per kind of data, "inflate/<label>/<kind>" running `run` and
// "inflate/zlib/<kind>", runs them and prints each of the first as a ratio to
// zlib's on the same data.
inline int run_inflate_comparison(int argc, char** argv, const std::string& label,
                                  InflateRunner run) {
  constexpr std::size_t kDataBytes = 4 << 20;
  static const std::vector<InflateSample> samples = [] {
    std::vector<InflateSample> list;
    for (auto& [kind, data] : {std::pair{std::string("text"), text_like_bytes(kDataBytes, 1)},
                               std::pair{std::string("picture"), picture_like_bytes(kDataBytes, 2)}})
      list.push_back({kind, data, zlib_deflate(data, 6, Z_DEFAULT_STRATEGY)});
    return list;
  }();
  const std::string own = "/" + label + "/";
  for (const InflateSample& sample : samples) {
    benchmark::RegisterBenchmark(("inflate" + own + sample.kind).c_str(), run, sample)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("inflate/zlib/" + sample.kind).c_str(), run_zlib_inflate, sample)
        ->Unit(benchmark::kMillisecond);
  }
  return run_with_ratios(argc, argv, [own](const std::string& name) {
    const std::size_t at = name.find(own);
    if (at == std::string::npos) return std::string();
    return std::string(name).replace(at, own.size(), "/zlib/");
  });
}

}  // namespace bench_support
