// The diagnostic switches that the poll serves: the write watch armed at a
// set time (MX_WATCH_AT), register dumps (MX_DUMP, with MX_DUMPMEM and
// MX_PEEK) and the statistics line (MX_STATS).
#pragma once

#include <cstdint>

// A switch that acts every `period` milliseconds from the first poll on. Its
// variable holds the period in decimal and is read once; unset, 0 or
// negative is off.
class PeriodicSwitch {
 public:
  explicit PeriodicSwitch(const char* variable) : variable_(variable) {}

  // True when the switch is on and its time has come by `now_ms`; its next
  // time is then `now_ms` plus the period.
  bool due(std::uint64_t now_ms);

  // The same in two steps, for a switch whose action may find nothing to do:
  // whether the time has come, and the start of the next period once it acted.
  bool ready(std::uint64_t now_ms);
  void restart(std::uint64_t now_ms);

 private:
  const char* variable_;
  std::int64_t period_ = -1;  // -1 until read
  std::uint64_t next_ = 0;
};

// "stats t=... <heap text> files <open DOS files> voices <active voices>".
void log_statistics_line(std::uint64_t now_ms);

class PollDiagnostics {
 public:
  using StatisticsLogger = void (*)(std::uint64_t now_ms);

  explicit PollDiagnostics(StatisticsLogger log_statistics = &log_statistics_line)
      : log_statistics_(log_statistics) {}

  // Serves what is due at SDL millisecond `now_ms`; `caller` is the native
  // address that called the poll, named in the dump.
  void run(std::uint64_t now_ms, const void* caller);

 private:
  void arm_watch_when_due(std::uint64_t now_ms);

  StatisticsLogger log_statistics_;
  PeriodicSwitch dump_{"MX_DUMP"};
  PeriodicSwitch statistics_{"MX_STATS"};
  // MX_WATCH_AT, read at the first poll: waiting until its time, then armed.
  enum class WatchTime { unread, off, waiting, armed };
  WatchTime watch_ = WatchTime::unread;
  std::uint64_t watch_at_ms_ = 0;
};
