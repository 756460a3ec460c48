/*
 * Brings a scene's objects into the game and takes them out again. Loading joins two sources, the
 * ids in the scene's record that were not moved elsewhere and the ids moved here at run time, and
 * stamps each object with the scene. The waiting objects are then shown, activated or hidden, and
 * the accompanying ones stamped too. Unloading walks the same two sources but only looks objects
 * up, so an object that is not loaded is passed over.
 */
#include "game/location_objects/scene_object_sets.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug formats of the game's data: a scene the list does not hold, an
// object of a scene that is not loaded.
constexpr std::uint32_t kNoSuchSceneLine = 0x4FF1E6;
constexpr std::uint32_t kSceneObjectNotLoadedLine = 0x4FF213;
constexpr std::int32_t kNeverMoved = -1;
constexpr std::int32_t kEndOfMoves = -1;

void load_and_stamp(std::int32_t id, std::int32_t scene) {
  const std::uint32_t object = game_call<GameFn::object_load>(id);
  wr8(object + kObjectScene, static_cast<std::uint8_t>(scene));
}

// Callers repeat this with unchanged arguments until it answers -1, so the position of the walk is
// kept behind the call, not here.
std::int32_t next_moved_object(std::int32_t scene, std::int32_t location) {
  return static_cast<std::int32_t>(game_call<GameFn::object_ext8_next>(scene, location));
}

// The sprite field counts only while the state is 1; callers test both before they use the
// pointer.
bool has_sprite(std::uint32_t object) {
  return rd32(object + kObjectSprite) != 0 && rds32(object + kObjectSpriteState) == 1;
}

void show_waiting_object(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  const std::int32_t x = rds32(object + kObjectX);
  const std::int32_t y = rds32(object + kObjectY);
  game_call<GameFn::sprite_show>(sprite);
  game_call<GameFn::sprite_set_scale>(sprite, walk_area_scale(object));
  if (x != -1 && y != -1) game_call<GameFn::sprite_set_position>(sprite, x, y);
  // The layer is the negated y, so objects are ordered by their height on screen: y = 300 gives
  // layer -300, y = 200 gives -200.
  game_call<GameFn::control_set_layer>(sprite, -y);
}

// The waiting objects of the scene being set up come on screen, and those
// whose counter passed its limit come into play; the others are hidden.
void update_waiting_objects() {
  const std::int32_t scene = rds32(current_location() + kLocationScene);
  std::uint32_t node = location_list_head(LocationList::waiting);
  while (node != 0) {
    // The successor is read before the object is handled, so the walk does not depend on this node
    // still being in the list after `object_activate`.
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t object = rd32(node + kListNodeData);
    const auto moved_to = static_cast<std::int32_t>(
        game_call<GameFn::object_ext8_value>(rd32(object + kObjectId)));
    if (moved_to == scene) {
      if (has_sprite(object)) show_waiting_object(object);
      if (companion_past_limit(object)) game_call<GameFn::object_activate>(object, 1u);
    } else if (has_sprite(object)) {
      game_call<GameFn::sprite_hide>(rd32(object + kObjectSprite));
    }
    node = next;
  }
}

}  // namespace

std::uint32_t find_location_scene(std::int32_t scene, std::uint32_t scenes) {
  for (std::uint32_t node = scenes; node != 0; node = rd32(node + kListNodeNext))
    if (const std::uint32_t record = rd32(node + kListNodeData);
        rds32(record + kSceneNumber) == scene)
      return record;
  return 0;
}

std::uint32_t scene_load_objects(std::int32_t scene, std::uint32_t scenes) {
  const std::uint32_t record = find_location_scene(scene, scenes);
  if (record != 0) {
    const std::uint32_t count = rd32(record + kSceneObjectCount);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::int32_t id = rds32(record + kSceneObjects + 4 * k);
      const auto moved_to = static_cast<std::int32_t>(game_call<GameFn::object_ext8_value>(id));
      // An id with no recorded move (-1) is still in its own scene. One listed for scene 12 but
      // moved to 15 is skipped here when 12 is loaded.
      if (moved_to == kNeverMoved || moved_to == scene) load_and_stamp(id, scene);
    }
    const std::int32_t location = current_location_number();
    for (std::int32_t id = next_moved_object(scene, location); id != kEndOfMoves;
         id = next_moved_object(scene, location))
      load_and_stamp(id, scene);
  }
  // This runs even when the scene has no record; it goes by the scene number in the location
  // record, which must therefore be set before this call.
  update_waiting_objects();
  for (std::uint32_t node = location_list_head(LocationList::accompanying); node != 0;
       node = rd32(node + kListNodeNext))
    wr8(rd32(node + kListNodeData) + kObjectScene, static_cast<std::uint8_t>(scene));
  if (record == 0) game_call<GameFn::debug_printf>(kNoSuchSceneLine, scene);
  return record;
}

void scene_unload_objects(std::uint32_t scene_record, std::int32_t scene) {
  if (const std::uint32_t areas = location_list_head(LocationList::area_objects); areas != 0) {
    game_call<GameFn::list_destroy>(areas, 0u);
    // The head is cleared with the list, since a head left behind would point at destroyed nodes.
    set_location_list_head(LocationList::area_objects, 0);
  }
  std::int32_t location = 0;
  const std::uint32_t count = rd32(scene_record + kSceneObjectCount);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t id = rd32(scene_record + kSceneObjects + 4 * k);
    const std::uint32_t object = game_call<GameFn::object_find>(id);
    if (object == 0) {
      game_call<GameFn::debug_printf>(kSceneObjectNotLoadedLine, id);
      continue;
    }
    // The location comes from the upper half of the object's id, 0x000A0003 giving 10. The current
    // location number would not do: during a change of location it may already name the next one.
    location = rds32(object + kObjectId) >> 16;
    game_call<GameFn::object_deactivate>(object);
  }
  for (std::int32_t id = next_moved_object(scene, location); id != kEndOfMoves;
       id = next_moved_object(scene, location)) {
    const std::uint32_t object = game_call<GameFn::object_find>(id);
    if (object == 0) continue;
    if (id <= kLastCharacterId) {
      if (has_sprite(object)) game_call<GameFn::sprite_hide>(rd32(object + kObjectSprite));
    } else {
      game_call<GameFn::object_deactivate>(object);
    }
  }
}
