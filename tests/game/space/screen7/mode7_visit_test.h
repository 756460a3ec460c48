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

#include "runtime/machine/function_table.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/game/support/paced_space_visit.h"

class Mode7Visit : public Screen7Test {
 protected:
  void SetUp() override;

  // Releases of blocks that no one had; freeing nothing (0) is harmless.
  static std::vector<std::uint32_t> stray_frees();
};

// The visit paced as PacedSpaceVisit paces it. Ships stand still: their
// frame update is faked. The mode-7 screen is started; a test runs the visit
// with `visit`.
class Mode7TimedVisit : public Mode7Visit {
 protected:
  // Flushes, and milliseconds of host time, a visit may take before it is
  // taken to hang.
  static constexpr PacedVisitBudget kBudget{.frames = 200, .host_milliseconds = 60'000};

  void SetUp() override;
  void TearDown() override;

  // The ships of the scene as it starts: the player's ship and one other.
  virtual void add_scene_ships();

  // The visit's next mode, or none when it ran past its budget.
  std::optional<std::uint32_t> visit() { return pacing_->run<GameFn::run_space_mode7>(); }

  static const std::vector<std::uint32_t>& loop_frames() {
    return PacedSpaceVisit::loop_frames();
  }
  static std::size_t flushes() { return PacedSpaceVisit::flushes(); }

  std::uint32_t screen_ = 0;
  // Ship updates that ran while a 3D pass was open.
  std::size_t updates_in_a_pass_ = 0;

 private:
  std::optional<PacedSpaceVisit> pacing_;
};
