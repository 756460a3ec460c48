/*
 * Builds the guest-memory world that the script operation tests share: a location record with its
 * number, scene and player, and objects with optional sprites and counters. A test makes an object
 * first, then hangs a sprite or a counter on it by address, and puts it into a location list with
 * set_list. Calls that leave the operations end in recording fakes, whose first arguments can be
 * read back. Lists and placement records are read from guest memory or through the game's own
 * functions, so they show what the operations really left.
 */
#include "tests/game/scripts/object_op_test.h"

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

void ObjectOpTest::SetUp() {
  ScriptTest::SetUp();
  wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(kOpLocation));
  wr32(kTestLocation + kLocationScene, static_cast<std::uint32_t>(kOpScene));
  wr32(kTestLocation + kLocationActor, static_cast<std::uint32_t>(kOpPlayer));
  // These fakes only record; a test that needs one to answer or to write results installs its own
  // fake over it afterwards.
  for (const GameFn neighbour :
       {GameFn::panel_add_item, GameFn::panel_remove_item, GameFn::object_ext4_get,
        GameFn::object_commit_changes, GameFn::object_run_pending, GameFn::sprite_free_path,
        GameFn::refresh_location_objects, GameFn::sprite_set_sequence, GameFn::sprite_set_position,
        GameFn::sprite_set_scale, GameFn::sprite_hide, GameFn::sprite_show,
        GameFn::control_set_layer, GameFn::locate_walk_area, GameFn::sprite_scene_screen_run,
        GameFn::object_step_state, GameFn::object_animate_blocking, GameFn::dialogue_run,
        GameFn::object_start_dialogue, GameFn::world_goto_destination,
        GameFn::mode0_sprite_animation_start, GameFn::fade_sound_and_palette,
        GameFn::sprite_delete, GameFn::mem_release})
    fake_neighbour(neighbour);
}

// The object starts in the test's scene, without a sprite and with a period of -1 (0xFFFF in 16
// bits), and it is in no list unless the test puts it there.
std::uint32_t ObjectOpTest::make_op_object(std::int32_t id, std::uint32_t flags) {
  const std::uint32_t object = make_object(id);
  wr32(object + kObjectFlags, flags);
  wr32(object + kObjectSpriteState, static_cast<std::uint32_t>(kNoSpriteState));
  wr8(object + kObjectScene, static_cast<std::uint8_t>(kOpScene));
  wr16(object + kObjectPeriod, 0xFFFF);
  return object;
}

std::uint32_t ObjectOpTest::give_sprite(std::uint32_t object, std::int32_t state,
                                        std::int32_t sequence) {
  const Sprite sprite(fixture_block(Sprite::kBytes));
  // Links the sprite back to its object, so each can be found from the other.
  sprite.linked_record().set(object);
  sprite.sequence().set(sequence);
  wr32(object + kObjectSprite, sprite.address());
  wr32(object + kObjectSpriteState, static_cast<std::uint32_t>(state));
  return sprite.address();
}

// Counter and threshold are signed bytes in a companion block; an object without this call has no
// counter.
std::uint32_t ObjectOpTest::give_counter(std::uint32_t object, std::int8_t counter,
                                         std::int8_t threshold) {
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(counter));
  wr8(companion + kCompanionThreshold, static_cast<std::uint8_t>(threshold));
  wr32(object + kObjectCompanion, companion);
  return companion;
}

std::vector<std::uint32_t> ObjectOpTest::objects_in(LocationList list) {
  return list_data(location_list_head(list));
}

// Replaces the head with a newly built list, so earlier members drop out.
void ObjectOpTest::set_list(LocationList list, const std::vector<std::uint32_t>& objects) {
  set_location_list_head(list, make_list(objects));
}

// Looks the record up by the object's id, not by its address.
std::int32_t ObjectOpTest::placement_record(std::uint32_t object) {
  return game_call<GameFn::object_ext8_value>(rds32(object + kObjectId));
}

std::vector<std::uint32_t> ObjectOpTest::first_arguments(GameFn function) const {
  std::vector<std::uint32_t> firsts;
  for (const NeighbourCall& call : calls_of(function)) firsts.push_back(call.arguments[0]);
  return firsts;
}
