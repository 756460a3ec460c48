/*
 * Moves a character between the location's waiting and placed lists and keeps its placement record
 * in step: activation drops the record, inactivation writes it anew with the character's scene.
 * Both entry points return at once for an object that is no character, and both commit the object
 * last, after its lists and record have changed.
 */
#include "game/scripts/character_activation.h"

#include "game/binding/game_function.h"
#include "game/locations/player_character.h"
#include "game/scripts/object_op_support.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Getting up: from a lying sequence (above 65) the second form.
constexpr std::int32_t kLastStandingSequence = 65;
constexpr std::int32_t kGetUpSequence = 57;
constexpr std::int32_t kGetUpFromLyingSequence = 58;
constexpr std::int16_t kActivatedPose = 78;

void start_getting_up(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  const auto sequence = static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(sprite));
  // The old sequence is read first, because setting the new one would hide whether the character
  // lay: 65 leads to 57, 66 to 58.
  game_call<GameFn::sprite_set_sequence>(
      sprite, sequence > kLastStandingSequence ? kGetUpFromLyingSequence : kGetUpSequence);
  wr16(object + kObjectSequence, static_cast<std::uint16_t>(kActivatedPose));
  // A character without companion has no stage mark to clear.
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion != 0) wr8(companion + kCompanionThresholdDone, 0);
}

void record_for_save(std::uint32_t object) {
  game_call<GameFn::object_ext4_get>(object);
  commit_object_change(object);
}

}  // namespace

void object_activate(std::uint32_t object, std::uint32_t animate) {
  if (!object_is_character(object)) return;
  if (animate != 0) start_getting_up(object);
  location_list_drop(LocationList::waiting, object);
  location_list_add(LocationList::placed, object);
  drop_placement_record(rds32(object + kObjectId));
  record_for_save(object);
}

void object_inactivate(std::uint32_t object) {
  if (!object_is_character(object)) return;
  location_list_add(LocationList::waiting, object);
  location_list_drop(LocationList::placed, object);
  stop_object_walk(object);
  replace_placement_record(object, rds8(object + kObjectScene));
  // Ids are compared, and the refresh with kNextAbleCharacter runs only when the location's own
  // actor left, after it is off the placed list.
  if (rds32(object + kObjectId) == rds32(current_location() + kLocationActor))
    game_call<GameFn::refresh_location_objects>(kNextAbleCharacter);
  record_for_save(object);
}
