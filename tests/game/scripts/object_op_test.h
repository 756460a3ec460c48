// The object operations of the scripts over fixture objects in the test's
// location record: characters and things with sprites whose linked record
// and sequence the sprite module's own getters read, the object lists of
// the location, and the neighbours of the panel, the sprites, the scene and
// the saved game faked by recorders. The placement records are the object
// manager's real ones.
#pragma once

#include <cstdint>
#include <vector>

#include "game/records/location_record.h"
#include "tests/game/support/script_test.h"

// The location, the scene and the player character of the tests.
inline constexpr std::int32_t kOpLocation = 3;
inline constexpr std::int32_t kOpScene = 5;
inline constexpr std::int32_t kOpPlayer = 2;

class ObjectOpTest : public ScriptTest {
 protected:
  void SetUp() override;

  // An object of `id` with flag bits, optionally with a sprite in placement
  // state `state` showing `sequence`.
  std::uint32_t make_op_object(std::int32_t id, std::uint32_t flags = 0);
  std::uint32_t give_sprite(std::uint32_t object, std::int32_t state = 1,
                            std::int32_t sequence = 0);
  std::uint32_t give_counter(std::uint32_t object, std::int8_t counter, std::int8_t threshold);

  // The objects of a list of the location, and a list set to `objects`.
  static std::vector<std::uint32_t> objects_in(LocationList list);
  static void set_list(LocationList list, const std::vector<std::uint32_t>& objects);
  // The value of the object's placement record, -1 without one.
  static std::int32_t placement_record(std::uint32_t object);
  // The first argument of each recorded call of `function`.
  std::vector<std::uint32_t> first_arguments(GameFn function) const;
};
