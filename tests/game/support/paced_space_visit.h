// The space screens in time: frames paced on the game clock that the game's
// own timer handler advances from the emulated timer, with the host's time
// moving only while the pacing waits, a millisecond a sleep, after which the
// host's poll timer asks for a poll. A scripted click of the host's left
// button or a scripted key reaches the game's handlers through that poll, as
// a user's would.
//
//   start_screen_machine(PacedSpaceVisit::fresh_host_clock());
//   PacedSpaceVisit pacing({.frames = 200, .host_milliseconds = 60'000});
//   const std::optional<std::uint32_t> next = pacing.run<GameFn::run_space_mode7>();
//
// A run that goes past either budget is cut short and fails the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "tests/support/fake_host_clock.h"

// Flushes, and milliseconds of host time, a run may take before it is taken
// to hang.
struct PacedVisitBudget {
  std::size_t frames = 0;
  std::uint64_t host_milliseconds = 0;
};

class PacedSpaceVisit {
 public:
  // Installs the game's timer at four times the BIOS rate and its mouse,
  // paces space frames at 18 a second and notes the game's own flushes.
  explicit PacedSpaceVisit(const PacedVisitBudget& budget);
  ~PacedSpaceVisit();
  PacedSpaceVisit(const PacedSpaceVisit&) = delete;
  PacedSpaceVisit& operator=(const PacedSpaceVisit&) = delete;

  // The host clock the pacing moves, back at 0; the machine's start takes
  // it before the pacing starts.
  static FakeHostClock& fresh_host_clock() {
    g_clock = FakeHostClock{};
    return g_clock;
  }

  // Runs `Function`; its result, or none when it ran past a budget.
  template <GameFn Function>
  std::optional<std::uint32_t> run() {
    try {
      return game_call<Function>();
    } catch (const BudgetSpent&) {
      report_spent_budget();
      return std::nullopt;
    }
  }

  // The clocks at which the game's own flush presented the space frame
  // loop's frames.
  static const std::vector<std::uint32_t>& loop_frames() { return g_loop_flush_clocks; }
  // Flushes of the game's own flush so far, from any caller.
  static std::size_t flushes() { return g_flushes; }

 private:
  struct BudgetSpent {};

  static void sleep_a_host_millisecond();
  static void note_flush(GameFn self);
  static void report_spent_budget();

  static inline FakeHostClock g_clock;
  static inline PacedVisitBudget g_budget;
  static inline HostFunction g_own_flush = nullptr;
  static inline std::size_t g_flushes = 0;
  static inline std::vector<std::uint32_t> g_loop_flush_clocks;
  std::optional<ScopedGameFunction> noted_flush_;
};
