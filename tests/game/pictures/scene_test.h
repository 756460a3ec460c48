// A guest machine for walking sprites and the scene update: the world tests'
// fakes, the sprite module for real, and recording fakes of its neighbours
// outside it: the shift keys, the script step (which a test may give a
// body), the control framework, the dirty marking, the walk areas, the
// location's objects, the dialog pass and the flush replacement.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "game/pictures/sprite_path.h"
#include "game/records/sprite_record.h"
#include "tests/game/support/world_test.h"

// A waypoint as a caller hands it over.
struct Waypoint {
  std::int32_t x, y;
  std::int16_t sequence = 0, key = 0, scale = 128;
};

class SceneTest : public WorldTest {
 protected:
  void SetUp() override;

  // Places of sprite records, of the sequence table that every test sprite
  // shares, of the caller's waypoint array and of a linked record.
  static constexpr std::uint32_t kWalker = 0x00A00000;
  static constexpr std::uint32_t kSecondSprite = 0x00A01000;
  static constexpr std::uint32_t kThirdSprite = 0x00A02000;
  static constexpr std::uint32_t kSequenceTable = 0x00A30000;
  static constexpr std::uint32_t kCallerWaypoints = 0x00A31000;
  static constexpr std::uint32_t kLinkedRecord = 0x00A32000;
  static constexpr std::int32_t kSequenceCount = 80;
  // A scene mode that moves walking sprites and ends their walks.
  static constexpr std::int32_t kMoveMode = 7;
  static constexpr std::uint32_t kStartClock = 1000;

  // A shown sprite with its point at x, y and a frame of the given size
  // (shown unscaled), not waiting, with a new frame to show, put at the head
  // of the sprite list.
  static Sprite add_sprite(std::uint32_t address, std::int16_t x, std::int16_t y,
                           std::int16_t width = 40, std::int16_t height = 60);

  // The caller's array of `waypoints` handed to `sprite_follow_path`.
  static void follow(const Sprite& sprite, const std::vector<Waypoint>& waypoints,
                     std::uint32_t use_areas = 0);
  static std::uint32_t update(std::int32_t mode = kMoveMode);
  static SpritePath path_of(const Sprite& sprite) { return SpritePath(sprite.path().get()); }

  // Script steps run for `sprite` so far.
  std::size_t script_steps_of(std::uint32_t sprite) const;

  // The shift flags that `read_key`(2) answers.
  std::uint32_t shift_keys_ = 0;
  // What the faked script step, dialog pass and callback do.
  std::function<void(std::uint32_t sprite)> on_script_step_;
  std::function<void()> on_dialog_pass_;
  std::function<void(std::uint32_t record)> on_walk_end_;
  // The walk areas' scale at a point; none when no area holds it.
  std::function<std::optional<std::int32_t>(std::int32_t x, std::int32_t y)> area_scale_;
  // The location's objects by key.
  std::map<std::int32_t, std::uint32_t> objects_by_key_;
};

// The guest code that the tests give walks as their end callback, faked.
inline constexpr GameFn kWalkEndCallback = GameFn::object_walk_ended;
