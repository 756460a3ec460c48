// Speed as the player feels it (MX_PACE_REPORT): while the game runs, the
// host time of every world-screen pass made while the map view turns (from
// one call of its pass handler to the next, less the time the game's thread
// waited for a core that a loaded host gave to other work), of every movie
// frame presented
// and of every space frame (runtime/host/space_frame_times.h) is taken, and
// at the end of the run the slowest of each is logged as a share of the
// game's own period for it at that moment: the time the view takes to turn
// a degree, a movie's frame period, the space frame period. Logged too, what
// the run cost the host: merix's share of a core (its processor time over
// the host time) with the polls a second, over the whole run, over the
// passes of the loops that wait for input or the clock (the hub's, a
// menu's, the world screen's) with their passes a second, over the world
// screen while the view turns and over the movies; and the presents that
// drew the window during the game's fades, the palette's steps included,
// with their rate and the time a present took. Without the variable nothing
// is timed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/host/presenter.h"

// Starts the timing when MX_PACE_REPORT is set.
void rt_start_pace_report();
// Logs the two figures and stops the timing; nothing when it never started.
void rt_end_pace_report();

// The slowest call of one kind and the period it is held against, both in
// milliseconds.
struct SlowestCall {
  double milliseconds = -1;
  double period_milliseconds = 0;

  void take(double call_ms, double period_ms) {
    if (call_ms > milliseconds) milliseconds = call_ms, period_milliseconds = period_ms;
  }
};

// "<what> took 2.500 ms, 3.8% of the 65.3 ms <period>", or "no <what>" when
// none was timed.
std::string pace_line(const std::string& what, const std::string& period, const SlowestCall& call);
// The milliseconds of `units` game-clock units at the timer's rate.
double game_clock_milliseconds(double units, double timer_rate_hz);

// The presents of the game's fades, each fade from its start to its end.
// Fades that drew nothing (the sound's alone, or over a black picture) are
// left out.
class FadePresents {
 public:
  // A fade of `seconds` with the presents that drew during it.
  void fade(double seconds, const PresentTally& drawn);
  // "the fades: 61.3 presents a second over 1.40 s, 13 to 15 presents a
  // fade (6 fades), a present 8.1 ms", or "the fades: not seen".
  std::string line() const;

 private:
  double seconds_ = 0;
  std::uint64_t presents_ = 0;
  std::uint64_t present_milliseconds_ = 0;
  std::uint64_t fades_ = 0;
  std::uint64_t fewest_ = 0;
  std::uint64_t most_ = 0;
};

// Host and processor time over the stretches of a run, each from one
// sample to the next until the stretch ends or two samples lie further
// apart than the longest interval that it counts.
class CoreShare {
 public:
  explicit CoreShare(double longest_interval_seconds = 1e300)
      : longest_interval_(longest_interval_seconds) {}

  // A call of the stretch at host second `host` with `processor` seconds of
  // processor time used so far.
  void sample(double host, double processor);
  // The stretch ends: the next sample starts another.
  void end() { last_.reset(); }

  double host_seconds() const { return host_; }
  // Processor time over host time; 0 before any stretch.
  double share() const { return host_ > 0 ? processor_ / host_ : 0; }
  // Samples a second after the first of each stretch.
  double rate() const { return host_ > 0 ? static_cast<double>(intervals_) / host_ : 0; }

 private:
  struct Sample {
    double host, processor;
  };
  double longest_interval_;
  std::optional<Sample> last_;
  double host_ = 0;
  double processor_ = 0;
  std::uint64_t intervals_ = 0;
};
