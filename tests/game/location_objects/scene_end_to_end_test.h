// A location's scenes from loose files of a temporary game root: the
// location files of location 0 (where the player goes when leaving) and of
// location 3, whose scene 4 holds a follower (present and accompanying) and
// a lamp and whose scene 5 a stool, the objects' description files and the
// companion table. The walk areas and the music are faked; the sprites and
// controls are faked too unless the fixture is made for real ones, which
// the test's own machine then provides. The heap is a guarded one that tells
// what was left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/location_data_builder.h"

inline constexpr std::int32_t kEndToEndLocation = 3;
inline constexpr std::uint32_t kFollower = 0x30020;
inline constexpr std::uint32_t kLamp = 0x30021;
inline constexpr std::uint32_t kStool = 0x30022;
// The sprite number of every object of the scenes.
inline constexpr std::int16_t kSceneObjectSprite = 9;

enum class SceneSprites { faked, real };

class SceneEndToEnd : public ResourceTest {
 protected:
  explicit SceneEndToEnd(SceneSprites sprites = SceneSprites::faked) : sprites_(sprites) {}
  void SetUp() override;

  void add_file(const std::string& name, const Bytes& bytes);
  void add_location_files(std::int32_t number, const LocationPlan& plan);
  std::vector<RecordedCall> calls_of(GameFn function) const {
    return neighbours_.calls_of(function);
  }

  GameFunctionFakes heap_;
  GameCallRecorder neighbours_;

 private:
  SceneSprites sprites_;
};
