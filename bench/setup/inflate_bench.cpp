// setup's inflate against zlib's on the same deflate streams: text-like data
// and picture-like data of a few MB each. After the runs it prints, per kind
// of data, how many times longer our inflate takes than zlib's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "bench/support/ratio_main.h"
#include "setup/core/inflate.h"
#include "tests/setup/support/temp_folder.h"
#include "tests/setup/support/zip_builder.h"

namespace {

constexpr std::size_t kDataBytes = 4 << 20;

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

struct Sample {
  std::string kind;
  Bytes data;
  Bytes stream;
};

void run(benchmark::State& state, const Sample& sample, bool own) {
  Bytes out(sample.data.size());
  for (auto _ : state) {
    const bool ok =
        own ? inflate(sample.stream, out).has_value() : zlib_inflate(sample.stream, out);
    if (!ok) state.SkipWithError("inflate failed");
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
    benchmark::RegisterBenchmark(("inflate/own/" + sample.kind).c_str(), run, sample, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("inflate/zlib/" + sample.kind).c_str(), run, sample, false)
        ->Unit(benchmark::kMillisecond);
  }
  // Each of our runs is compared with zlib's on the same data.
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    const std::size_t own = name.find("/own/");
    if (own == std::string::npos) return std::string();
    return std::string(name).replace(own, 5, "/zlib/");
  });
}
