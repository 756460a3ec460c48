// Objects of a location's scenes over fixture records: the location record
// of the tests entered in location kSceneLocation and showing kShownScene,
// the neighbours that draw (sprites, controls, walk areas, spots) faked by
// recorders, and the game's formats of location resources and debug lines
// poked so that the fakes record what they print.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/records/location_record.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/script_test.h"

inline constexpr std::int32_t kSceneLocation = 3;
inline constexpr std::int32_t kShownScene = 4;
// Where the fake `sprite_file_name` keeps its name.
inline constexpr std::uint32_t kSpriteFileName = 0x60F9E8;

// Fakes the neighbours that draw the scene's objects (sprites and hotspot
// controls) and the two of other subsystems that are not built: those that
// make or give back a sprite or control answer their first argument,
// `sprite_file_name` answers kSpriteFileName, the others 0.
using FakeNeighbour = std::function<void(GameFn, GameCallRecorder::Action)>;
void fake_scene_drawing(const FakeNeighbour& fake);
// Pokes the name formats of a location's resources as the builder names
// them.
void poke_location_name_formats();

// The id of object n of the test location.
constexpr std::uint32_t location_object_id(std::uint32_t n, std::int32_t location = kSceneLocation) {
  return (static_cast<std::uint32_t>(location) << 16) | n;
}

// Two objects of the test location that scenes name.
inline constexpr std::int32_t kFirstSceneObject = static_cast<std::int32_t>(location_object_id(0x20));
inline constexpr std::int32_t kSecondSceneObject = static_cast<std::int32_t>(location_object_id(0x21));

class SceneTest : public ScriptTest {
 protected:
  void SetUp() override;

  // Puts the game function's own body back over the fixture's fake.
  void use_real(GameFn function);

  // An object of the test location, present and in the shown scene, with a
  // sprite number and without a sprite.
  std::uint32_t make_scene_object(std::uint32_t id, std::int32_t x = 100, std::int32_t y = 200);
  // Gives the object a sprite (a fixture block) in state 1.
  std::uint32_t give_sprite(std::uint32_t object);

  // A `LocationScene` of scene `number` naming `ids`, its placement zeroed
  // but for the placement id `number` and no entry action or text entries.
  std::uint32_t make_scene(std::int32_t number, const std::vector<std::int32_t>& ids);

  static void set_list(LocationList list, const std::vector<std::uint32_t>& objects);
  static std::vector<std::uint32_t> list_of(LocationList list);
  static std::uint32_t head_of(LocationList list);

  // The first `count` argument words of a recorded call.
  static std::vector<std::uint32_t> words(const RecordedCall& call, std::size_t count);
  // The calls of the faked neighbours among `functions`, in order.
  std::vector<RecordedCall> calls_among(std::initializer_list<GameFn> functions) const;

 private:
  GameFunctionFakes real_;
};
