// The reporter of the movie benchmarks: beside each run that is not a
// reference, its frames a second over the movie's own 15 (x_movie_rate), and
// after the runs each time over its reference's.
#pragma once

#include <string>
#include <utility>

#include "bench/support/ratio_main.h"

namespace bench_support {

class MovieRateReporter : public RatioReporter {
 public:
  static constexpr double kMovieFramesPerSecond = 15;

  // References are the runs whose names hold "Reference".
  explicit MovieRateReporter(ReferenceOf reference_of) : RatioReporter(std::move(reference_of)) {}

 private:
  void add_counters(Run& run) override {
    if (run.run_name.str().find("Reference") != std::string::npos) return;
    const double seconds =
        run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (seconds > 0) run.counters["x_movie_rate"] = 1 / seconds / kMovieFramesPerSecond;
  }
};

}  // namespace bench_support
