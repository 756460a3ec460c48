// A benchmark main that also prints each benchmark's time as a ratio to a
// reference benchmark of the same run, so that results compare across
// machines: `MERIX_BENCHMARK_MAIN_WITH_REFERENCE("EmptyNativeCall")`.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench_support {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::string reference) : reference_(std::move(reference)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) results_.emplace_back(run.benchmark_name(), run.GetAdjustedCPUTime());
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    double reference_time = 0;
    for (const auto& [name, time] : results_)
      if (name == reference_) reference_time = time;
    if (reference_time <= 0) return;
    std::printf("\nratio to %s:\n", reference_.c_str());
    for (const auto& [name, time] : results_)
      std::printf("  %-40s %8.2f\n", name.c_str(), time / reference_time);
  }

 private:
  std::string reference_;
  std::vector<std::pair<std::string, double>> results_;
};

inline int run_with_reference(int argc, char** argv, const char* reference) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(reference);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_support

#define MERIX_BENCHMARK_MAIN_WITH_REFERENCE(reference)          \
  int main(int argc, char** argv) {                             \
    return bench_support::run_with_reference(argc, argv, reference); \
  }
