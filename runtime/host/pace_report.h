// Speed as the player feels it (MX_PACE_REPORT): while the game runs, the
// host time of every world-screen pass made while the map view turns (from
// one call of its pass handler to the next), of every movie frame presented
// and of every space frame (runtime/host/space_frame_times.h) is taken, and
// at the end of the run the slowest of each is logged as a share of the
// game's own period for it at that moment: the time the view takes to turn
// a degree, a movie's frame period, the space frame period. Without the
// variable nothing is timed.
#pragma once

#include <cstdint>
#include <string>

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
