// Benchmark mains that also print each benchmark's time as a ratio to a
// reference benchmark of the same run, so that results compare across
// machines.
//
//   MERIX_BENCHMARK_MAIN_WITH_REFERENCE("EmptyNativeCall")
//
// or, where each benchmark has a reference of its own, a main that calls
// bench_support::run_with_ratios(argc, argv, reference_of). A reporter derived
// from RatioReporter may add counters made from a run's time and its
// reference's, or print further ratios after the usual ones
// (bench_support::run_with_reporter).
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
// The name of the benchmark that times alone what every iteration of `name`
// does besides the work it measures (putting its state back for the next
// iteration), to be taken off its time; empty for none.
using HarnessOf = std::function<std::string(const std::string& name)>;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(ReferenceOf reference_of, HarnessOf harness_of = {})
      : reference_of_(std::move(reference_of)), harness_of_(std::move(harness_of)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark. CPU time, since
    // on a shared machine the wall clock also counts other programs' turns.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.str();
      if (!times_.contains(name)) names_.push_back(name);
      times_[name] = run.GetAdjustedCPUTime();
    }
    std::vector<Run> shown = runs;
    for (Run& run : shown) add_counters(run);
    ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const std::string& name : names_) print_ratio(name, reference_of_(name));
  }

 protected:
  // Prints the time of `name`, less its harness's, as a ratio to that of
  // `reference` when both ran.
  void print_ratio(const std::string& name, const std::string& reference) const {
    const double time = measured_time_of(name);
    const double reference_time = time_of(reference);
    if (reference.empty() || reference == name || time <= 0 || reference_time <= 0) return;
    std::printf("ratio %-32s %8.2fx %s", name.c_str(), time / reference_time, reference.c_str());
    if (const std::string harness = harness_ran_for(name); !harness.empty())
      std::printf(" (%s taken off)", harness.c_str());
    std::printf("\n");
  }

  // Counters of a run computed from its time, added before it is printed.
  virtual void add_counters(Run& /*run*/) {}

  // The time of a run reported before, in its benchmark's unit; 0 when none.
  double time_of(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : found->second;
  }
  const ReferenceOf& reference_of() const { return reference_of_; }

  // The harness of `name` when it has one and it ran; empty otherwise.
  std::string harness_ran_for(const std::string& name) const {
    if (!harness_of_) return {};
    std::string harness = harness_of_(name);
    return harness.empty() || harness == name || time_of(harness) <= 0 ? std::string{} : harness;
  }

  // The time of `name` less that of its harness (both timed in one unit); 0
  // when `name` did not run.
  double measured_time_of(const std::string& name) const {
    const std::string harness = harness_ran_for(name);
    if (time_of(name) <= 0 || harness.empty()) return time_of(name);
    return time_of(name) - time_of(harness);
  }

 private:
  ReferenceOf reference_of_;
  HarnessOf harness_of_;
  std::vector<std::string> names_;
  std::map<std::string, double> times_;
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
