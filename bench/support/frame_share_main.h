// Mains of the frame benchmarks: besides each benchmark's ratio to its
// reference (ratio_main.h), every frame's time as a share of the period the
// game gives that frame, which is what a player feels: a frame that takes
// a tenth of its period leaves the rest of it to the other work of the
// frame and to an older or busier machine.
//
//   MERIX_FRAME_BENCHMARK_MAIN("FrameMemset", bench_support::kWorldScreenPass)
//
// makes every benchmark but the reference a frame of that period, or, where
// benchmarks differ, a main that calls
// bench_support::run_with_frame_shares(argc, argv, reference_of, budget_of).
// A budget may carry the share that its frame is aimed to stay under; the
// report then says whether the run met it. Times are CPU times (the median
// with repetitions), so a share is that of one core, and a frame's harness
// (HarnessOf), when it ran, is taken off its time as off its ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/ratio_main.h"

namespace bench_support {

// The time the game gives one frame of a screen.
struct FramePeriod {
  const char* name;
  double seconds;
};

// The space screens pace their frames to 18 a second, the default rate of
// space and combat.
inline constexpr FramePeriod kSpaceFrame{"the space screens' 1/18 s", 1.0 / 18};
// The world screen's passes are not paced; what the map shows changes when
// its spin has turned the view a degree, every 19 units of the game clock,
// which counts 291 units a second.
inline constexpr FramePeriod kWorldScreenPass{"the world screen's spin step of 19/291 s",
                                              19.0 / 291};

struct FrameBudget {
  FramePeriod period;
  // The share of the period that the frame is aimed to stay under; 0 for
  // none.
  double aimed_share = 0;
};

// The budget of the frame that benchmark `name` times; empty for a
// benchmark that is no frame (a reference).
using BudgetOf = std::function<std::optional<FrameBudget>(const std::string& name)>;

class FrameShareReporter : public RatioReporter {
 public:
  FrameShareReporter(ReferenceOf reference_of, BudgetOf budget_of, HarnessOf harness_of)
      : RatioReporter(std::move(reference_of), std::move(harness_of)),
        budget_of_(std::move(budget_of)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.str();
      if (!seconds_.contains(name)) names_.push_back(name);
      seconds_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    RatioReporter::ReportRuns(runs);
  }

  void Finalize() override {
    RatioReporter::Finalize();
    for (const std::string& name : names_) {
      const std::optional<FrameBudget> budget = budget_of_(name);
      const std::string harness = harness_ran_for(name);
      const double seconds = seconds_[name] - (harness.empty() ? 0 : seconds_[harness]);
      if (!budget || seconds_[name] <= 0) continue;
      const double share = seconds / budget->period.seconds;
      std::printf("share %-32s %9.3g%% of %s", name.c_str(), 100 * share, budget->period.name);
      if (budget->aimed_share > 0)
        std::printf(" (aim: under %.0f%%, %s)", 100 * budget->aimed_share,
                    share < budget->aimed_share ? "met" : "missed");
      if (!harness.empty()) std::printf(" (%s taken off)", harness.c_str());
      std::printf("\n");
    }
  }

 private:
  BudgetOf budget_of_;
  std::vector<std::string> names_;
  std::map<std::string, double> seconds_;
};

inline int run_with_frame_shares(int argc, char** argv, ReferenceOf reference_of,
                                 BudgetOf budget_of, HarnessOf harness_of = {}) {
  FrameShareReporter reporter(std::move(reference_of), std::move(budget_of),
                              std::move(harness_of));
  return run_with_reporter(argc, argv, reporter);
}

}  // namespace bench_support

#define MERIX_FRAME_BENCHMARK_MAIN(reference, period)                                      \
  int main(int argc, char** argv) {                                                       \
    return bench_support::run_with_frame_shares(                                          \
        argc, argv, [](const std::string&) { return reference; },                          \
        [](const std::string& name) -> std::optional<bench_support::FrameBudget> {         \
          if (name == reference) return std::nullopt;                                      \
          return bench_support::FrameBudget{period};                                       \
        });                                                                                \
  }
