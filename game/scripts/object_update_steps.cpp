/*
 * Changes an object's standing by altering its flags, scene byte, list memberships and panel item
 * together. These pieces describe the same fact, so a step that touches one often has to touch the
 * others. Flags are written before the sprite setup, which receives only the object's address.
 * Some steps read a flag or list first because their own later writes would erase the answer.
 */
#include "game/scripts/object_update_steps.h"

#include "game/binding/game_function.h"
#include "game/scripts/object_op_support.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: taken into the panel, put down, made
// present, withdrawn (each with the id) and the note.
constexpr std::uint32_t kTakenIntoPanelLine = 0x4FFABD;
constexpr std::uint32_t kPutDownLine = 0x4FFACC;
constexpr std::uint32_t kMadePresentLine = 0x4FFAE2;
constexpr std::uint32_t kWithdrawnLine = 0x4FFAFA;
constexpr std::uint32_t kUpdateNoteLine = 0x4FFB14;

std::int32_t step_object_id(std::uint32_t object) { return rds32(object + kObjectId); }

bool held_in(LocationList list, std::uint32_t object) {
  return location_list_node(list, object) != 0;
}

void setup_sprite(std::uint32_t object) { game_call<GameFn::object_setup_sprite>(object); }

// Bits 8 to 15 of an object's id: the scene it belongs to.
std::int32_t home_scene_of(std::int32_t id) { return (id >> 8) & 0xFF; }

}  // namespace

void object_take_into_panel(std::uint32_t object) {
  // An object already carried is left alone, so a repeated step adds no second panel item or list
  // entry.
  if ((rd32(object + kObjectFlags) & kObjectCarried) != 0) return;
  const std::int32_t id = step_object_id(object);
  drop_placement_record(id);
  wr8(object + kObjectScene, kObjectInNoScene);
  game_call<GameFn::panel_add_item>(id);
  set_object_flags(object, kObjectPresent | kObjectCarried);
  push_location_object(LocationList::carried, object);
  game_call<GameFn::debug_printf>(kTakenIntoPanelLine, id);
  setup_sprite(object);
}

void object_put_down(std::uint32_t object) {
  const std::int32_t id = step_object_id(object);
  const std::int32_t scene = current_scene_key();
  // An id of 0x5F0100 has home scene 1: put down in scene 1 it loses its placement record, put
  // down in scene 2 it is passed to object_ext8_add with that scene instead.
  if (home_scene_of(id) == scene)
    drop_placement_record(id);
  else
    game_call<GameFn::object_ext8_add>(object, scene);
  wr8(object + kObjectScene, static_cast<std::uint8_t>(scene));
  clear_object_flags(object, kObjectCarried);
  game_call<GameFn::panel_remove_item>(id);
  location_list_drop(LocationList::carried, object);
  setup_sprite(object);
  game_call<GameFn::debug_printf>(kPutDownLine, id);
}

void object_set_flag_20(std::uint32_t object) {
  set_object_flags(object, kObjectPresent);
  setup_sprite(object);
  game_call<GameFn::debug_printf>(kMadePresentLine, step_object_id(object));
}

void object_withdraw(std::uint32_t object) {
  // Read before the flags are cleared; afterwards the bit is gone and the panel item would stay
  // behind.
  const bool carried = (rd32(object + kObjectFlags) & kObjectCarried) != 0;
  clear_object_flags(object, kObjectPresent | kObjectCarried);
  for (const LocationList list :
       {LocationList::timed, LocationList::area_objects, LocationList::scene_112})
    location_list_drop(list, object);
  game_call<GameFn::debug_printf>(kWithdrawnLine, step_object_id(object));
  if (carried) game_call<GameFn::panel_remove_item>(step_object_id(object));
  setup_sprite(object);
}

void object_op_note(std::uint32_t) { game_call<GameFn::debug_printf>(kUpdateNoteLine); }

void object_stop_moving(std::uint32_t object) { stop_object_walk(object); }

void object_show(std::uint32_t object) {
  if (!object_is_character(object)) {
    set_object_flags(object, kObjectAccompanying);
    setup_sprite(object);
  } else if (held_in(LocationList::every_scene, object)) {
    // A character gets no flag here. It joins the placed list only if it was on every_scene, so
    // the test has to precede the drop below.
    location_list_add(LocationList::placed, object);
  }
  location_list_drop(LocationList::every_scene, object);
}

void object_hide(std::uint32_t object) {
  clear_object_flags(object, kObjectAccompanying);
  // Taken before a character is dropped from the placed list, since being there is one reason to
  // join every_scene. An object on none of the three lists is not added.
  const bool listed = held_in(LocationList::placed, object) ||
                      held_in(LocationList::accompanying, object) ||
                      held_in(LocationList::waiting, object);
  if (listed) location_list_add(LocationList::every_scene, object);
  if (!object_is_character(object))
    setup_sprite(object);
  else
    location_list_drop(LocationList::placed, object);
}
