// The object group of script opcode 1 over fixture objects: the game's
// tables of selectors and modes poked with the documented bodies, a
// context whose object is the actor, an instruction, and the sprites that
// each run of the scene was handed.
#pragma once

#include <cstdint>
#include <vector>

#include "game/scripts/object_group.h"
#include "tests/game/scripts/object_op_test.h"

// The selector values of the tests' table: 1 named object, 2 acting object,
// 3 all objects, 4 one at random, 5 the invalid rule; the modes: 0 lower,
// 1 empty, 2 at a point, 3 at a spot.
inline constexpr std::uint8_t kNamedSelector = 1;
inline constexpr std::uint8_t kActingSelector = 2;
inline constexpr std::uint8_t kAllSelector = 3;
inline constexpr std::uint8_t kRandomSelector = 4;
inline constexpr std::uint8_t kInvalidSelector = 5;
inline constexpr std::uint8_t kLowerMode = 0;
inline constexpr std::uint8_t kEmptyMode = 1;
inline constexpr std::uint8_t kPointMode = 2;
inline constexpr std::uint8_t kSpotMode = 3;

// Pokes the game's tables of selectors and modes as above.
void poke_group_tables();

class ObjectGroupTest : public ObjectOpTest {
 protected:
  void SetUp() override;

  // A thing or character of the scene with a shown sprite, placed in the
  // location.
  std::uint32_t shown_object(std::int32_t id);
  // The instruction with a selector and a mode (counter step 0).
  void select(std::uint8_t selector, std::uint8_t mode);
  std::uint32_t run() const;

  // One run of the scene: its sprites and flags.
  struct SceneRun {
    std::vector<std::uint32_t> sprites;
    std::uint32_t first_leg, wait;
    friend bool operator==(const SceneRun&, const SceneRun&) = default;
  };
  const std::vector<SceneRun>& scene_runs() const { return scene_runs_; }
  // The objects handed to a faked neighbour, in order.
  std::vector<std::uint32_t> objects_to(GameFn function) const {
    return first_arguments(function);
  }

  std::uint32_t actor = 0, context = 0;
  GroupInstruction op{0};

 private:
  std::vector<SceneRun> scene_runs_;
};
