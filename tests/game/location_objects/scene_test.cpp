#include "tests/game/location_objects/scene_test.h"

#include <algorithm>
#include <utility>

#include "game/binding/game_function.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "game/location_objects/world_bindings.h"
#include "runtime/machine/guest_memory.h"

// Takes the faking function as a parameter, so a fixture with a recorder of its own can share this
// set. Echoing the first argument lets callers go on with the block they passed in as the finished
// sprite or control.
void fake_scene_drawing(const FakeNeighbour& fake) {
  // Sprites and controls are made in the memory given, or given back for
  // release.
  for (const GameFn neighbour : {GameFn::sprite_create, GameFn::sprite_delete,
                                 GameFn::destroy_control, GameFn::create_control})
    fake(neighbour, [](const RecordedCall& call) { return call.arguments[0]; });
  for (const GameFn neighbour :
       {GameFn::sprite_show, GameFn::sprite_hide, GameFn::sprite_free_path,
        GameFn::sprite_set_position, GameFn::sprite_set_scale, GameFn::sprite_set_sequence,
        GameFn::sprite_get_sequence, GameFn::control_set_layer, GameFn::sprite_set_script_value,
        GameFn::object_activate, GameFn::set_location_text_entry})
    fake(neighbour, [](const RecordedCall&) { return 0u; });
  fake(GameFn::sprite_file_name, [](const RecordedCall&) { return kSpriteFileName; });
}

void poke_location_name_formats() {
  poke_text(kSpotTableNameFormat, "L%d.SPT");
  poke_text(kTextBlockNameFormat, "L%d.TXT");
  poke_text(kSceneInfoNameFormat, "L%d.INF");
  poke_text(kSceneIndexNameFormat, "L%d.IDX");
  // For location 3 and scene 4 this prints "L3S4.OBL".
  poke_text(kSceneObjectsNameFormat, "L%dS%d.OBL");
}

void SceneTest::SetUp() {
  ScriptTest::SetUp();
  poke_location_name_formats();
  // Clearing the record also leaves the location's list heads at 0, so a test starts with empty
  // lists.
  guest_zero_range(kTestLocation, kLocationRecordBytes);
  wr32(kTestLocation + kLocationNumber, kSceneLocation);
  wr32(kTestLocation + kLocationScene, kShownScene);
  // Neither all-ones value equals the numbers used here, 3 and 4, so no location or scene looks
  // already loaded or shown.
  wr32(kLoadedLocationNumber, 0xFFFFFFFF);
  wr32(kLastSceneNumber, 0xFFFFFFFF);
  fake_scene_drawing([this](GameFn function, GameCallRecorder::Action action) {
    fake_neighbour(function, std::move(action));
  });
  for (const GameFn neighbour :
       {GameFn::locate_walk_area, GameFn::location_find_spot, GameFn::object_commit_changes,
        GameFn::object_do_action, GameFn::object_run_pending, GameFn::object_queue_action})
    fake_neighbour(neighbour);
}

// Finds the function's host body among the world bindings and installs it over the fake. If there
// is no binding the assertion leaves just this helper: the test is marked as failed but goes on
// with the fake.
void SceneTest::use_real(GameFn function) {
  const auto bindings = world_bindings();
  const auto real = std::find_if(bindings.begin(), bindings.end(),
                                 [function](const GameBinding& b) { return b.function == function; });
  ASSERT_NE(real, bindings.end());
  real_.install(function, real->host);
}

std::uint32_t SceneTest::make_scene_object(std::uint32_t id, std::int32_t x, std::int32_t y) {
  const std::uint32_t object = make_object(static_cast<std::int32_t>(id), kObjectPresent, x, y);
  wr8(object + kObjectScene, kShownScene);
  wr16(object + kObjectSpriteNumber, 7);
  // Zero would be a real layer, size or period, so these 16-bit fields get all ones instead.
  wr16(object + kObjectLayer, 0xFFFF);
  wr16(object + kObjectWidth, 0xFFFF);
  wr16(object + kObjectHeight, 0xFFFF);
  wr16(object + kObjectPeriod, 0xFFFF);
  wr32(object + kObjectSpriteState, static_cast<std::uint32_t>(kNoSpriteState));
  return object;
}

// The sprite address and the state are set together, since make_scene_object leaves the object in
// the state that means it has no sprite.
std::uint32_t SceneTest::give_sprite(std::uint32_t object) {
  const std::uint32_t sprite = fixture_block(kObjectSpriteBytes);
  wr32(object + kObjectSprite, sprite);
  wr32(object + kObjectSpriteState, 1);
  return sprite;
}

std::uint32_t SceneTest::make_scene(std::int32_t number, const std::vector<std::int32_t>& ids) {
  const auto count = static_cast<std::uint32_t>(ids.size());
  // The ids follow the header, four bytes each: two ids need kSceneHeaderBytes + 8 bytes and lie
  // at kSceneObjects and kSceneObjects + 4.
  const std::uint32_t scene = fixture_block(kSceneHeaderBytes + 4 * count);
  wr32(scene + kSceneNumber, static_cast<std::uint32_t>(number));
  wr32(scene + kSceneObjectCount, count);
  const std::uint32_t placement = scene + kScenePlacement;
  wr16(placement + kPlacementId, static_cast<std::uint16_t>(number));
  wr32(placement + kPlacementActionObject, 0xFFFFFFFF);
  wr16(placement + kPlacementFirstText, 0xFFFF);
  wr16(placement + kPlacementSecondText, 0xFFFF);
  for (std::uint32_t k = 0; k < count; ++k)
    wr32(scene + kSceneObjects + 4 * k, static_cast<std::uint32_t>(ids[k]));
  return scene;
}

// Replaces the head outright; the nodes of a previous list are neither reused nor released.
void SceneTest::set_list(LocationList list, const std::vector<std::uint32_t>& objects) {
  wr32(kTestLocation + location_list(list), make_list(objects));
}

std::vector<std::uint32_t> SceneTest::list_of(LocationList list) {
  return list_data(head_of(list));
}

std::uint32_t SceneTest::head_of(LocationList list) {
  return rd32(kTestLocation + location_list(list));
}

// Keeps the order in which the calls were made, also between different functions, so a test can
// check their sequence.
std::vector<RecordedCall> SceneTest::calls_among(std::initializer_list<GameFn> functions) const {
  std::vector<RecordedCall> calls;
  for (const RecordedCall& call : neighbour_calls())
    if (std::find(functions.begin(), functions.end(), call.function) != functions.end())
      calls.push_back(call);
  return calls;
}

// Asking for more words than were recorded gives those there are instead of reading past the end.
std::vector<std::uint32_t> SceneTest::words(const RecordedCall& call, std::size_t count) {
  return {call.arguments.begin(),
          call.arguments.begin() + static_cast<std::ptrdiff_t>(std::min(count, call.arguments.size()))};
}
