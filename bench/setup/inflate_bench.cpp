// setup's inflate against zlib's on the same deflate streams: text-like data
// and picture-like data of a few MB each. After the runs it prints, per kind
// of data, how many times longer our inflate takes than zlib's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/ratio_main.h"
#include "setup/core/inflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kDataBytes = 4 << 20;

Bytes text_like() {
  static constexpr std::array<std::string_view, 24> words = {
      "the ",    "ship ",  "station ", "of ",   "and ", "a ",       "pilot ", "cargo ",
      "trade ",  "route ", "sector ",  "is ",   "to ",  "orbit ",   "moon ",  "planet ",
      "signal ", "dock ",  "fuel ",    "crew ", "\n",   "Velmora ", "was ",   "quiet "};
  std::mt19937 random(1);
  std::geometric_distribution<std::size_t> pick(0.18);
  Bytes out;
  while (out.size() < kDataBytes) {
    const std::string_view word = words[std::min(pick(random), words.size() - 1)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(kDataBytes);
  return out;
}

// 8-bit palette pictures: shaded areas with a little noise.
Bytes picture_like() {
  std::mt19937 random(2);
  std::uniform_int_distribution<int> noise(-2, 2);
  Bytes out(kDataBytes);
  constexpr std::size_t kWidth = 640;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t x = i % kWidth;
    const std::size_t y = i / kWidth;
    const int shade =
        static_cast<int>((x / 8 + y / 4) % 64) + static_cast<int>((x / 80 + y / 60) % 3) * 64;
    out[i] = static_cast<std::uint8_t>(std::clamp(shade + noise(random), 0, 255));
  }
  return out;
}

Bytes deflate_raw(const Bytes& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate");
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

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
    for (auto& [kind, data] : {std::pair{std::string("text"), text_like()},
                               std::pair{std::string("picture"), picture_like()}}) {
      list.push_back({kind, data, deflate_raw(data)});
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
