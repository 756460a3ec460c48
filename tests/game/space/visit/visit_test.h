// A visit's space flight on a guarded heap: the scene started by the real
// start-up (SpaceSceneTest), the space sound effects over the faked sound
// layer, the message panels allocated, and the game's own code for the
// ships' systems, hits, destruction, debris, removal and 3D drawing in the
// mode-7 screen. What is faked: the camera's shot requests, the effect
// sprites' instances (each plays for kFlashFrames frames), the flash at a
// ship, the AI's reaction to hits, textures, the world objects' owner, and
// the distance falloff of a blast (none).
//
// `run_frame` stands in for the frame loop and the scene's per-ship update
// around the functions under test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/support/space_scene_start.h"
#include "tests/game/support/space_sound_layer.h"

class SpaceVisitTest : public SpaceSceneTest, protected SpaceSoundLayer {
 protected:
  SpaceVisitTest() { guarded_heap_ = true; }
  void SetUp() override;

  static constexpr std::uint32_t kFrameTicks = 18;
  static constexpr std::uint32_t kFlashFrames = 12;
  // Clock units from a ship's explosion to its debris' end.
  static constexpr std::int32_t kDebrisLife = 2910;

  // One frame at `clock`: for every ship not removed, its systems step
  // (with `step_systems`), its self-destruct countdown while one runs and
  // its deferred destruction once due; then the debris step and the space
  // sound service. A removal moves the later ships down a slot, so the walk
  // goes by ship, not by slot.
  void run_frame(std::uint32_t clock);
  bool step_systems = false;

  // The ships of the list, slot by slot.
  static std::vector<ShipRecord> ships();
  // The line last posted to a ship's message panel.
  static std::string newest_line(std::int32_t panel);

  static void expect_no_use_after_release();

 private:
  std::map<std::uint32_t, std::uint32_t> flash_frames_;
};
