/*
 * Swaps one location's data for another's and fills the object lists that outlast the change.
 * `location_enter` releases what the record holds, has `location_load` build the new scene list
 * and only then writes the new numbers. `global_objects_load` works once, from location 0's own
 * scene list. Both use the same location record and share its number table. A scene list that
 * comes back as 0 ends the game.
 */
#include "game/location_objects/location_entering.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr AssertionFailure kNoSceneList{0x4FEE1F, 0x4FEDF8, 0x4FEE38, 0x4FEE23, 149, 0x4FEE5C};
constexpr AssertionFailure kNoGlobalScenes{0x4FF261, 0x4FF236, 0x4FF27A, 0x4FF265, 968, 0x4FF29E};
constexpr AssertionFailure kNoGlobalScene{0x4FF2E2, 0x4FF2C9, 0x4FF2FB, 0x4FF2E6, 978, 0x4FF31F};
constexpr AssertionFailure kNoScene112{0x4FF356, 0x4FF338, 0x4FF36F, 0x4FF35A, 1004, 0x4FF393};

// While no location is entered the record's number is this one.
constexpr std::int32_t kLeftLocationNumber = 95;
// Location 0's scene of the global objects, the one object of it that is
// not listed with them, and its scene of objects kept in every location.
constexpr std::int32_t kGlobalObjectsScene = 0;
constexpr std::int32_t kUnlistedGlobalObject = 9;
constexpr std::int32_t kKeptObjectsScene = 112;

// The table is the same for every location.
void load_number_table_once() {
  // The loader answers 0 when its text is missing or has no entry; the field then stays 0 and the
  // next call tries again.
  if (rd32(current_location() + kLocationNumberTable) != 0) return;
  const std::uint32_t table = game_call<GameFn::object_table_load>();
  wr32(current_location() + kLocationNumberTable, table);
}

// Appends every object that the ids of `scene` resolve to, but `skipped`,
// to `list` of the location record.
void list_scene_objects(std::uint32_t scene, LocationList list,
                        std::optional<std::int32_t> skipped = std::nullopt) {
  const std::uint32_t count = rd32(scene + kSceneObjectCount);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::int32_t id = rds32(scene + kSceneObjects + 4 * k);
    // An empty `skipped` equals no id, so without that argument nothing is left out.
    if (id == skipped) continue;
    const std::uint32_t object = game_call<GameFn::object_resolve>(id);
    if (object == 0) continue;
    // The address of the head field, not of a node: the first object appended to an empty list
    // becomes the head.
    const std::uint32_t head = current_location() + location_list(list);
    wr32(head, game_call<GameFn::list_append>(rd32(head), object));
  }
}

std::uint32_t load_global_scene(std::int32_t scene, const AssertionFailure& missing) {
  const std::uint32_t record =
      game_call<GameFn::scene_load_objects>(scene, rd32(kGlobalScenes));
  if (record == 0) fail_assertion(GameFn::global_objects_load, kAssertionExitCode, missing);
  return record;
}

}  // namespace

void release_location_resource(std::uint32_t field) {
  const std::uint32_t address = current_location() + field;
  if (rd32(address) == 0) return;
  game_call<GameFn::release_resource>(rd32(address));
  wr32(address, 0);
}

// With location 5 loaded, a call with (5, 0) returns at once and (5, 1) loads it again. After a
// call with 0 the record's number is 95, so (5, 0) loads it again too.
std::uint8_t location_enter(std::int32_t location, std::uint8_t force) {
  // A location that is loaded keeps its spot table and text block: nothing
  // would load them again.
  if (location != 0 && location == current_location_number() &&
      rd32(kCurrentLocationScenes) != 0 && force == 0)
    return 1;
  // Needed before `location_load`, which overwrites both fields for locations 1 to 9. From 10 up
  // it fills neither, so without the clearing the previous location's data would stay in the
  // record.
  release_location_resource(kLocationSpots);
  release_location_resource(kLocationTexts);
  if (location == 0) {
    wr32(current_location() + kLocationNumber, 0);
    game_call<GameFn::location_setup_scene>(0, 0);
    wr32(current_location() + kLocationNumber, kLeftLocationNumber);
    return 1;
  }
  if (const std::uint32_t scenes = rd32(kCurrentLocationScenes); scenes != 0)
    game_call<GameFn::list_destroy>(scenes, guest_address_of(GameFn::mem_free));
  wr32(kCurrentLocationScenes, 0);
  const std::uint32_t scenes = game_call<GameFn::location_load>(location);
  wr32(kCurrentLocationScenes, scenes);
  if (scenes == 0) fail_assertion(GameFn::location_enter, kAssertionExitCode, kNoSceneList);
  wr32(current_location() + kLocationNumber, static_cast<std::uint32_t>(location));
  wr32(kLoadedLocationNumber, static_cast<std::uint32_t>(location));
  load_number_table_once();
  return 1;
}

void global_objects_load() {
  // The appends below make no search first, so a second run would list the objects twice.
  if (rd32(kGlobalScenes) != 0) return;
  wr32(kGlobalScenes, game_call<GameFn::location_load>(0));
  if (rd32(kGlobalScenes) == 0)
    fail_assertion(GameFn::global_objects_load, kAssertionExitCode, kNoGlobalScenes);
  load_number_table_once();
  list_scene_objects(load_global_scene(kGlobalObjectsScene, kNoGlobalScene), LocationList::global,
                     kUnlistedGlobalObject);
  // Runs before scene 112 is listed, so this step marks only the objects of the global list as
  // present; their other flag bits stay.
  for (std::uint32_t node = rd32(current_location() + location_list(LocationList::global));
       node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    wr8(object + kObjectFlags, rd8(object + kObjectFlags) | kObjectPresent);
  }
  list_scene_objects(load_global_scene(kKeptObjectsScene, kNoScene112), LocationList::scene_112);
}
