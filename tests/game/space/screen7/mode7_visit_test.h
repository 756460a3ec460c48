// The mode-7 screen's life on the space test bench, for the tests that run
// whole visits: the real space screens with only the frame loop's
// neighbours not built yet faked (`Mode7Visit`), and the visit in time
// (`Mode7TimedVisit`): the real frame loop, input and runtime, the frames
// paced at 18 a second on the game clock that the game's own timer handler
// advances from the emulated timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/function_table.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/support/fake_host_clock.h"

class Mode7Visit : public Screen7Test {
 protected:
  void SetUp() override;

  // Releases of blocks that no one had; freeing nothing (0) is harmless.
  static std::vector<std::uint32_t> stray_frees();
};

// The host's time moves only while the pacing waits, a millisecond a sleep,
// after which the host's poll timer asks for a poll; a scripted click of the
// host's left button or a scripted key reaches the game's handlers through
// the poll, as a user's would. Ships stand still: their frame update is
// faked. The mode-7 screen is started; a test runs the visit with `visit`.
class Mode7TimedVisit : public Mode7Visit {
 protected:
  // Flushes, and milliseconds of host time, a visit may take before it is
  // taken to hang.
  static constexpr std::size_t kFrameBudget = 200;
  static constexpr std::uint64_t kHostTimeBudget = 60'000;

  void SetUp() override;
  void TearDown() override;

  // The ships of the scene as it starts: the player's ship and one other.
  virtual void add_scene_ships();

  // The visit's next mode, or none when it ran past its budget.
  static std::optional<std::uint32_t> visit();

  // The clocks at which the game's own flush presented the frame loop's
  // frames.
  static const std::vector<std::uint32_t>& loop_frames() { return g_loop_flush_clocks; }
  // Flushes of the game's own flush so far, from any caller.
  static std::size_t flushes() { return g_flushes; }

  std::uint32_t screen_ = 0;
  // Ship updates that ran while a 3D pass was open.
  std::size_t updates_in_a_pass_ = 0;

 private:
  struct BudgetSpent {};

  static void sleep_a_host_millisecond();
  static void note_flush(GameFn self);

  static inline FakeHostClock g_visit_clock;
  static inline HostFunction g_own_flush = nullptr;
  static inline std::size_t g_flushes = 0;
  static inline std::vector<std::uint32_t> g_loop_flush_clocks;
  std::optional<ScopedGameFunction> noted_flush_;
};
