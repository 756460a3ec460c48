// Benchmark mains that also print each benchmark's time as a ratio to a
// reference benchmark of the same run, so that results compare across
// machines: the ratio of real times, and beside it that of CPU times, which
// holds steadier on a machine that other work shares.
//
//   MERIX_BENCHMARK_MAIN_WITH_REFERENCE("EmptyNativeCall")
//
// or, where each benchmark has a reference of its own, a main that calls
// bench_support::run_with_ratios(argc, argv, reference_of). A reporter derived
// from RatioReporter may add counters made from a run's time and its
// reference's (bench_support::run_with_reporter).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

// The name of the benchmark that `name` is compared with; empty for none.
using ReferenceOf = std::function<std::string(const std::string& name)>;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(ReferenceOf reference_of) : reference_of_(std::move(reference_of)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      names_.push_back(run.run_name.str());
      times_[names_.back()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    std::vector<Run> shown = runs;
    for (Run& run : shown) add_counters(run);
    ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const std::string& name : names_) {
      const std::string reference = reference_of_(name);
      const auto found = times_.find(reference);
      if (reference.empty() || reference == name || found == times_.end() ||
          found->second.real <= 0 || found->second.cpu <= 0)
        continue;
      const Times& times = times_[name];
      std::printf("ratio %-32s %8.2fx %s (CPU time %.2fx)\n", name.c_str(),
                  times.real / found->second.real, reference.c_str(),
                  times.cpu / found->second.cpu);
    }
  }

 protected:
  // Counters of a run computed from its time, added before it is printed.
  virtual void add_counters(Run& /*run*/) {}

  // The real time of a run reported before, in its benchmark's unit; 0 when
  // none.
  double time_of(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : found->second.real;
  }
  const ReferenceOf& reference_of() const { return reference_of_; }

 private:
  struct Times {
    double real;
    double cpu;
  };

  ReferenceOf reference_of_;
  std::vector<std::string> names_;
  std::map<std::string, Times> times_;
};

inline int run_with_reporter(int argc, char** argv, RatioReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

inline int run_with_ratios(int argc, char** argv, ReferenceOf reference_of) {
  RatioReporter reporter(std::move(reference_of));
  return run_with_reporter(argc, argv, reporter);
}

}  // namespace bench_support

#define MERIX_BENCHMARK_MAIN_WITH_REFERENCE(reference)                                   \
  int main(int argc, char** argv) {                                                     \
    return bench_support::run_with_ratios(argc, argv,                                   \
                                          [](const std::string&) { return reference; }); \
  }
