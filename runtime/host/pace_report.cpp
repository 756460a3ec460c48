#include "runtime/host/pace_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "game/records/frame_periods.h"
#include "game/records/game_clock.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/machine/entry_timer.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/timer.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr double kLongestWaitingPassSeconds = 0.5;
// Frames of a movie come a frame period apart (a fifteenth of a second or
// so) or, when frames are skipped, a few periods; a longer interval lies
// between two movies.
constexpr double kLongestMovieFrameIntervalSeconds = 0.5;

// A world-screen pass runs from one call of the pass handler to the next:
// the dialog loop's events, the handler, the controls' drawing and the
// flush. Passes are timed while the view turns, within one run of the
// screen, less the time the game's thread waited for a core that the host
// gave to other work: that is the machine's load, which the game has no
// say in, where the rest is the pass a player on an idle machine sees.
struct PaceReport {
  SlowestCall world_pass, movie_frame;
  std::optional<std::uint64_t> turning_pass_start;
  std::optional<double> turning_pass_waiting;
  std::optional<GameEntryTimer> world_screen_timer, world_pass_timer, movie_timer, fade_timer;
  double start_seconds = 0;
  double start_processor_seconds = 0;
  PollCounts start_polls;
  CoreShare turning;
  // The passes of the loops that wait (the hub's, a menu's, the world
  // screen's), by their waiting polls: those come a timer period apart or
  // sooner while such a loop runs, and a longer interval is time elsewhere
  // (a movie, the space screens, loading).
  CoreShare waiting{kLongestWaitingPassSeconds};
  // The movies, from one frame presented to the next.
  CoreShare movies{kLongestMovieFrameIntervalSeconds};
  FadePresents fades;
  PresentTally drawn_before_fade;
};

std::optional<PaceReport> g_report;

double ticks_to_milliseconds(std::uint64_t ticks) {
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(host_clock().counter_frequency());
}

// A pass of `ticks` of the host's counter, less the time the thread waited
// for a core from one reading to the other, when both were read.
double pass_milliseconds(std::uint64_t ticks, std::optional<double> waiting_before,
                         std::optional<double> waiting_after) {
  const double host = ticks_to_milliseconds(ticks);
  if (!waiting_before || !waiting_after) return host;
  return std::max(host - 1000.0 * (*waiting_after - *waiting_before), 0.0);
}

double view_degree_milliseconds() {
  return game_clock_milliseconds(frame_periods::kWorldViewUnitsPerDegree, rt_timer_rate_hz());
}

double host_seconds() {
  return static_cast<double>(host_clock().counter()) /
         static_cast<double>(host_clock().counter_frequency());
}

void sample(CoreShare& share) { share.sample(host_seconds(), process_processor_seconds()); }

// "merix used 0.05 of a core, 140.0 polls a second (72.3 of waiting loops)
// over 20.00 s"
std::string run_line(const PaceReport& report) {
  const double host = host_seconds() - report.start_seconds;
  const double processor = process_processor_seconds() - report.start_processor_seconds;
  const PollCounts polls = poll_counts();
  const auto per_second = [host](std::uint64_t count, std::uint64_t before) {
    return host > 0 ? static_cast<double>(count - before) / host : 0.0;
  };
  char line[256];
  std::snprintf(line, sizeof line,
                "merix used %.2f of a core, %.1f polls a second (%.1f of waiting loops), over "
                "%.2f s",
                host > 0 ? processor / host : 0.0, per_second(polls.polls, report.start_polls.polls),
                per_second(polls.waiting_polls, report.start_polls.waiting_polls), host);
  return line;
}

// "<what>: 72.3 passes a second, 0.05 of a core, over 18.20 s", or
// "<what>: not seen" when no stretch was timed.
std::string share_line(const std::string& what, const CoreShare& share, bool with_rate) {
  if (share.host_seconds() <= 0) return what + ": not seen";
  char line[256];
  if (with_rate)
    std::snprintf(line, sizeof line, "%s: %.1f passes a second, %.2f of a core, over %.2f s",
                  what.c_str(), share.rate(), share.share(), share.host_seconds());
  else
    std::snprintf(line, sizeof line, "%s: %.2f of a core over %.2f s", what.c_str(), share.share(),
                  share.host_seconds());
  return line;
}

double movie_frame_milliseconds() {
  return game_clock_milliseconds(
      static_cast<double>(frame_periods::kMovieClockPerStep) / frame_periods::kMovieFramesPerStep,
      rt_timer_rate_hz());
}

}  // namespace

double game_clock_milliseconds(double units, double timer_rate_hz) {
  return 1000.0 * units / (kGameClockUnitsPerInterrupt * timer_rate_hz);
}

std::string pace_line(const std::string& what, const std::string& period, const SlowestCall& call) {
  if (call.milliseconds < 0) return "no " + what;
  char line[256];
  std::snprintf(line, sizeof line, "%s took %.3f ms, %.1f%% of the %.1f ms %s", what.c_str(),
                call.milliseconds, 100.0 * call.milliseconds / call.period_milliseconds,
                call.period_milliseconds, period.c_str());
  return line;
}

void FadePresents::fade(double seconds, const PresentTally& drawn) {
  if (drawn.presents == 0) return;
  fewest_ = fades_ == 0 ? drawn.presents : std::min(fewest_, drawn.presents);
  most_ = std::max(most_, drawn.presents);
  ++fades_;
  presents_ += drawn.presents;
  present_milliseconds_ += drawn.milliseconds;
  seconds_ += seconds;
}

std::string FadePresents::line() const {
  if (fades_ == 0) return "the fades: not seen";
  char line[256];
  std::snprintf(line, sizeof line,
                "the fades: %.1f presents a second over %.2f s, %llu to %llu presents a fade "
                "(%llu fade%s), a present %.1f ms",
                seconds_ > 0 ? static_cast<double>(presents_) / seconds_ : 0.0, seconds_,
                static_cast<unsigned long long>(fewest_), static_cast<unsigned long long>(most_),
                static_cast<unsigned long long>(fades_), fades_ == 1 ? "" : "s",
                static_cast<double>(present_milliseconds_) / static_cast<double>(presents_));
  return line;
}

void CoreShare::sample(double host, double processor) {
  if (last_ && host - last_->host <= longest_interval_) {
    host_ += host - last_->host;
    processor_ += processor - last_->processor;
    ++intervals_;
  }
  last_ = Sample{host, processor};
}

void rt_start_pace_report() {
  if (!env_value("MX_PACE_REPORT")) return;
  PaceReport& report = g_report.emplace();
  report.start_seconds = host_seconds();
  report.start_processor_seconds = process_processor_seconds();
  report.start_polls = poll_counts();
  report.world_screen_timer.emplace(GameFn::run_mode4_world, [&report](std::uint64_t, std::uint64_t) {
    report.turning_pass_start.reset();
    report.turning.end();
  });
  report.world_pass_timer.emplace(GameFn::world_screen_pass, [&report](std::uint64_t start, std::uint64_t) {
    if (frame_periods::kWorldViewSpin.get() == 0) {
      report.turning_pass_start.reset();
      report.turning.end();
      return;
    }
    const std::optional<double> waiting = thread_waiting_for_core_seconds();
    if (report.turning_pass_start)
      report.world_pass.take(pass_milliseconds(start - *report.turning_pass_start,
                                               report.turning_pass_waiting, waiting),
                             view_degree_milliseconds());
    report.turning_pass_start = start;
    report.turning_pass_waiting = waiting;
    sample(report.turning);
  });
  watch_waiting_polls([&report] { sample(report.waiting); });
  report.movie_timer.emplace(GameFn::movie_present_frame, [&report](std::uint64_t, std::uint64_t ticks) {
    report.movie_frame.take(ticks_to_milliseconds(ticks), movie_frame_milliseconds());
    sample(report.movies);
  });
  report.fade_timer.emplace(
      GameFn::fade_sound_and_palette,
      [&report](std::uint64_t, std::uint64_t ticks) {
        const PresentTally drawn = rt_presents_drawn();
        report.fades.fade(
            ticks_to_milliseconds(ticks) / 1000.0,
            {drawn.presents - report.drawn_before_fade.presents,
             drawn.milliseconds - report.drawn_before_fade.milliseconds});
      },
      [&report] { report.drawn_before_fade = rt_presents_drawn(); });
}

void rt_end_pace_report() {
  log_space_frame_times();
  if (!g_report) return;
  rt_log_printf("pace: %s\n", run_line(*g_report).c_str());
  rt_log_printf("pace: %s\n", share_line("the waiting loops", g_report->waiting, true).c_str());
  rt_log_printf("pace: %s\n",
                share_line("the world screen while the view turns", g_report->turning, false)
                    .c_str());
  rt_log_printf("pace: %s\n", share_line("the movies", g_report->movies, false).c_str());
  rt_log_printf("pace: %s\n", g_report->fades.line().c_str());
  rt_log_printf("pace: %s\n", pace_line("slowest world-screen pass while the view turns",
                                        "the view takes to turn a degree", g_report->world_pass)
                                  .c_str());
  rt_log_printf("pace: %s\n", pace_line("slowest movie frame", "of a movie frame",
                                        g_report->movie_frame)
                                  .c_str());
  watch_waiting_polls(nullptr);
  g_report.reset();
}
