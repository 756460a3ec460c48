// The placement modes of the object group: at the instruction's point, at
// the points of a spot of this scene, into another scene of the location,
// or out of the location.
#include "game/binding/game_function.h"
#include "game/scripts/object_group.h"
#include "game/scripts/object_op_support.h"
#include "game/shell/main_loop.h"
#include "game/shell/message_end.h"
#include "game/shell/own_debug_line.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int8_t kPlacementAreaSearch = 2;
constexpr std::int32_t kStayInLocation = -1;
constexpr std::int32_t kOutOfLocation = 0;
constexpr std::int32_t kNoSpotVariant = -1;
// An object taken out stands in no scene and no walk area.
constexpr std::uint32_t kTakenOutArea = 254;
// The selector whose objects fade out with sound and picture when taken out.
constexpr std::uint8_t kFadingSelector = 3;
constexpr std::uint32_t kOtherLocationLine = 808;
constexpr std::uint32_t kNoSpotVariantLine = 815;

// The scene runs before the objects leave (first leg) or after they were
// placed.
void run_scene(GroupInstruction op, const GroupTargets& targets, std::uint32_t first_leg) {
  game_call<GameFn::sprite_scene_screen_run>(targets.array(), targets.count(), first_leg, 0u,
                                             op.wait().get() != 0 ? 1u : 0u);
}

// A placed object's key: the placement record of an object, the activation
// of a character; a character with an exhausted counter goes out of play.
void settle_placed_object(std::uint32_t object, std::int32_t key) {
  if (!object_is_character(object))
    replace_placement_record(object, key);
  else
    game_call<GameFn::object_activate>(object, 0u);
  inactivate_if_exhausted(object);
}

// The walk area and its scale at the point, for the object and, when its
// scale follows the area, its sprite.
void scale_to_area(std::uint32_t object, const GroupTargets& targets, std::int32_t x,
                   std::int32_t y) {
  game_call<GameFn::locate_walk_area>(kPlacementAreaSearch, x, y, object + kObjectWalkArea,
                                      targets.scale());
  if (rd8(object + kObjectKind) == kWalkerObject)
    game_call<GameFn::sprite_set_scale>(rd32(object + kObjectSprite), rds32(targets.scale()));
}

// Point `index` of the spot into the targets' spot words; the words keep
// the last point written when the spot has none of that index.
void spot_point(const GroupTargets& targets, std::int32_t key, std::int32_t variant,
                std::uint32_t index) {
  game_call<GameFn::location_find_spot>(key, variant, index, targets.spot_x(), targets.spot_y());
  game_call<GameFn::sprite_set_position>(targets.sprite(index), rds32(targets.spot_x()),
                                         rds32(targets.spot_y()), 0u);
}

[[noreturn]] void fail_placement(std::string_view line, std::int32_t value,
                                 std::string_view message, std::uint32_t source_line) {
  debug_line_of_own_format(line, value);
  fail_with_message(GameFn::script_op_object_group, message, "%s (line %u)\n", source_line, 0);
}

void move_to_other_scene(GroupInstruction op, const GroupTargets& targets) {
  run_scene(op, targets, 1);
  const std::int32_t key = op.scene().get();
  for (std::uint32_t i = 0; i < targets.count(); ++i) {
    const std::uint32_t sprite = targets.sprite(i);
    if (op.destination().get() != kOutOfLocation)
      spot_point(targets, key, op.spot_variant().get(), i);
    game_call<GameFn::sprite_hide>(sprite);
    const std::uint32_t object = group_target_object(sprite);
    if (object == 0) continue;
    wr8(object + kObjectScene, static_cast<std::uint8_t>(key));
    wr32(object + kObjectX, rd32(targets.spot_x()));
    wr32(object + kObjectY, rd32(targets.spot_y()));
    if (!object_is_character(object))
      replace_placement_record(object, key);
    else
      game_call<GameFn::object_inactivate>(object);
    if (const std::uint32_t held = rd32(object + kObjectSprite); held != 0)
      game_call<GameFn::sprite_hide>(held);
  }
}

void place_in_this_scene(GroupInstruction op, const GroupTargets& targets) {
  const std::int32_t key = op.scene().get();
  const bool to_spot = op.destination().get() != kOutOfLocation;
  for (std::uint32_t i = 0; i < targets.count(); ++i) {
    if (to_spot) spot_point(targets, current_scene_key(), op.spot_variant().get(), i);
    const std::uint32_t object = group_target_object(targets.sprite(i));
    if (object == 0) continue;
    wr8(object + kObjectScene, static_cast<std::uint8_t>(key));
    if (to_spot) scale_to_area(object, targets, rds32(targets.spot_x()), rds32(targets.spot_y()));
    settle_placed_object(object, key);
  }
  run_scene(op, targets, 0);
}

void take_out(GroupInstruction op, const GroupTargets& targets) {
  run_scene(op, targets, 1);
  for (std::uint32_t i = 0; i < targets.count(); ++i) {
    const std::uint32_t sprite = targets.sprite(i);
    if (const std::uint32_t object = group_target_object(sprite); object != 0) {
      for (const LocationList list :
           {LocationList::placed, LocationList::waiting, LocationList::every_scene})
        location_list_drop(list, object);
      set_location_list_head(
          LocationList::global,
          game_call<GameFn::list_append>(location_list_head(LocationList::global), object));
      wr32(object + kObjectSprite, 0);
      wr8(object + kObjectScene, kObjectInNoScene);
      wr32(object + kObjectWalkArea, kTakenOutArea);
    }
    if (sprite != 0) game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
  }
  if (op.selector().get() == kFadingSelector)
    game_call<GameFn::fade_sound_and_palette>(kFadeOut, kFadeSoundAndPalette);
}

}  // namespace

void place_group_at_point(GroupInstruction op, const GroupTargets& targets) {
  const std::int32_t x = op.x().get(), y = op.y().get();
  for (std::uint32_t i = 0; i < targets.count(); ++i) {
    game_call<GameFn::sprite_set_position>(targets.sprite(i), x, y, 0u);
    const std::uint32_t object = group_target_object(targets.sprite(i));
    if (object == 0) continue;
    wr32(object + kObjectX, static_cast<std::uint32_t>(x));
    wr32(object + kObjectY, static_cast<std::uint32_t>(y));
    scale_to_area(object, targets, x, y);
    wr8(object + kObjectScene, static_cast<std::uint8_t>(current_scene_key()));
    settle_placed_object(object, current_scene_key());
  }
  run_scene(op, targets, 0);
}

void place_group_at_spot(GroupInstruction op, const GroupTargets& targets) {
  const std::int32_t destination = op.destination().get();
  if (destination != kStayInLocation && destination != current_location_number()) {
    if (destination == kOutOfLocation) return take_out(op, targets);
    fail_placement("object group: destination %d\n", destination,
                   "Object group placed into another location", kOtherLocationLine);
  }
  if (op.spot_variant().get() == kNoSpotVariant)
    fail_placement("object group: spot variant %d\n", kNoSpotVariant,
                   "Object group placed without a spot variant", kNoSpotVariantLine);
  if (op.scene().get() == current_scene_key())
    place_in_this_scene(op, targets);
  else
    move_to_other_scene(op, targets);
}
