/*
 * Works on object records in guest memory through their addresses: changes to a word read it,
 * alter it and write it back, while records, lists and paths go through game calls. No helper
 * tests the object address for zero, so callers pass an object they have already resolved.
 */
#include "game/scripts/object_op_support.h"

#include "game/binding/game_function.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The mode of the pending actions that drops an object's arrival actions.
constexpr std::uint32_t kPendingCancelMode = 2;
constexpr std::int32_t kNoPlacementRecord = -1;

}  // namespace

void set_object_flags(std::uint32_t object, std::uint32_t bits) {
  wr32(object + kObjectFlags, rd32(object + kObjectFlags) | bits);
}

void clear_object_flags(std::uint32_t object, std::uint32_t bits) {
  wr32(object + kObjectFlags, rd32(object + kObjectFlags) & ~bits);
}

void mark_object_changed(std::uint32_t object) {
  wr32(object + kObjectChanges, rd32(object + kObjectChanges) | kObjectChanged);
}

void commit_object_change(std::uint32_t object) {
  mark_object_changed(object);
  game_call<GameFn::object_commit_changes>(object);
}

// The lookup result arrives unsigned and is cast, so that it compares equal to -1.
void drop_placement_record(std::int32_t id) {
  if (static_cast<std::int32_t>(game_call<GameFn::object_ext8_value>(id)) != kNoPlacementRecord)
    game_call<GameFn::object_ext8_remove>(id);
}

void replace_placement_record(std::uint32_t object, std::int32_t key) {
  drop_placement_record(rds32(object + kObjectId));
  game_call<GameFn::object_ext8_add>(object, key);
}

// The push returns the new head, which must be stored back. Duplicates are not checked here; the
// caller looks first where they matter.
void push_location_object(LocationList list, std::uint32_t object) {
  set_location_list_head(list, game_call<GameFn::list_push>(location_list_head(list), object));
}

void stop_object_walk(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite == 0 || rds32(object + kObjectSpriteState) != kObjectShownState) return;
  game_call<GameFn::object_run_pending>(object, kPendingCancelMode);
  game_call<GameFn::sprite_free_path>(sprite);
}

std::int32_t current_scene_key() { return rds32(current_location() + kLocationScene); }
