/*
 * Walks one of a location's object lists and brings each object's sprite, position and scene stamp
 * in line with the scene being shown. location_place_object hides what must not be seen and hands
 * the rest to place_shown, which leaves an object alone, moves it to an arrival spot or gives it a
 * new sprite; place_sprite then sets scale, sequence, layer and state. A Placement travels through
 * these calls and carries the spot counter from object to object. Coordinates must be final before
 * a sprite is made or positioned, so the spot comes first. objects_remove_sprites takes sprites
 * and stamps away again.
 */
#include "game/location_objects/object_placement.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_names.h"
#include "game/screen/frame_globals.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "game/location_objects/object_state_saves.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kLastCharacter = 15;
constexpr std::uint32_t kLastUnsavedPlaceId = 16;
// The scene field is read back as a signed byte, so the scene comparisons see this value as -1.
constexpr std::uint8_t kUnplacedScene = 255;
constexpr std::int32_t kSpotPoints = 4;
constexpr std::uint32_t kSpotVariantMask = 0x0F;
// Tested on the low byte of the field that also holds the spot variant: 0x83 means variant 3 with
// random walks.
constexpr std::uint8_t kRandomWalks = 0x80;
// The change bit of a new place.
constexpr std::uint32_t kPlaceChanged = 0x02;

// Sequences: the default one, and the range of current sequences that give
// way to the object's own.
constexpr std::int32_t kDefaultSequence = 78;
constexpr std::int32_t kFirstOwnSequence = 12;
constexpr std::int32_t kLastOwnSequence = 70;

// A random walk steps 30 pixels at full scale, in one of three directions
// per axis, and stays on the screen's lines 0 to 399.
constexpr std::int32_t kRandomStep = 30;
constexpr std::int32_t kRandomWalkDirections = 3;
constexpr std::int32_t kLastRandomWalkLine = 399;
constexpr std::uint32_t kWalkKind = 4;

// Where the placement stands: the list it places and the point counter.
struct Placement {
  std::uint32_t list;
  bool hide, flag;
  // Starts at 4 - start and is taken modulo 4 when a spot is looked up: start 1 gives the spots 3,
  // 0, 1, 2 in turn.
  std::int32_t point;
};

// A list is recognised by its head node, so the caller has to pass the location's current head,
// not a node further down.
bool is_list(std::uint32_t list, LocationList which) {
  return list == location_list_head(which);
}

std::int32_t shown_scene() { return rds32(current_location() + kLocationScene); }

void stamp(std::uint32_t object) {
  wr8(object + kObjectScene, static_cast<std::uint8_t>(shown_scene()));
}

// location_find_spot gets the addresses of the object's coordinates and stores the spot there.
// Objects with ids up to 16 are moved without being marked as changed or committed.
void place_at_spot(std::uint32_t object, std::int32_t point) {
  const std::uint32_t variant = rd32(current_location() + kLocationArrivalVariant) & kSpotVariantMask;
  game_call<GameFn::location_find_spot>(shown_scene(), variant, point % kSpotPoints,
                                        object + kObjectX, object + kObjectY);
  if (rd32(object + kObjectId) > kLastUnsavedPlaceId) {
    wr32(object + kObjectChanges, rd32(object + kObjectChanges) | kPlaceChanged);
    game_call<GameFn::object_commit_changes>(object);
  }
}

// A new sprite for the object's sprite number, at full scale; 0 without
// memory or without a name for the number.
std::uint32_t make_placed_sprite(std::uint32_t object) {
  // The memory is taken before the name is known, so it has to be given back when the sprite
  // number has no name.
  const std::uint32_t memory =
      game_call<GameFn::mem_alloc_2>(kObjectSpriteBytes, kNoSourceFile, kNoSourceLine);
  std::uint32_t sprite = 0;
  if (memory != 0) {
    const std::uint32_t name = game_call<GameFn::sprite_file_name>(
        kSpriteModuleContext, static_cast<std::int32_t>(rds16(object + kObjectSpriteNumber)), 0,
        1);
    if (name != kNoSpriteName) {
      sprite = game_call<GameFn::sprite_create>(memory, name, 1u);
      game_call<GameFn::sprite_set_scale>(sprite, kFullScale);
    } else {
      game_call<GameFn::mem_release>(memory);
    }
  }
  // Stored even when it is 0. The state field is left for place_sprite to set.
  wr32(object + kObjectSprite, sprite);
  if (sprite == 0) return 0;
  const std::int32_t x = rds32(object + kObjectX);
  const std::int32_t y = rds32(object + kObjectY);
  if (x != kObjectNotPlaced && y != kObjectNotPlaced)
    game_call<GameFn::sprite_set_position>(sprite, x, y, rd32(object + kObjectWalkArea));
  if (object_is_carried(object))
    game_call<GameFn::sprite_set_scale>(sprite, walk_area_scale(object));
  return sprite;
}

void set_sequence(std::uint32_t object, std::uint32_t sprite) {
  const std::int32_t x = rds32(object + kObjectX);
  const std::int32_t y = rds32(object + kObjectY);
  if (x == kObjectNotPlaced || y == kObjectNotPlaced) {
    game_call<GameFn::sprite_set_sequence>(sprite, kDefaultSequence);
    return;
  }
  // Set again here because a sprite that already existed may belong to an object that has just
  // been moved to a spot.
  game_call<GameFn::sprite_set_position>(sprite, x, y, rd32(object + kObjectWalkArea));
  if (companion_past_limit(object)) {
    game_call<GameFn::sprite_set_sequence>(sprite, kDefaultSequence);
    return;
  }
  // Both ends of the range count: a current sequence of 12 or 70 gives way to the object's own,
  // while 11 or 71 is replaced by 78.
  const auto current = static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(sprite));
  if (current < kFirstOwnSequence || current > kLastOwnSequence) {
    game_call<GameFn::sprite_set_sequence>(sprite, kDefaultSequence);
    return;
  }
  const std::int16_t own = rds16(object + kObjectSequence);
  if (own < 0)
    game_call<GameFn::sprite_hide>(sprite);
  else
    game_call<GameFn::sprite_set_sequence>(sprite, std::int32_t{own});
}

std::int32_t random_step_direction() {
  // The low four bits of the draw are dropped before the remainder is taken: a draw of 120 gives
  // 7, then index 1, the second multiplier.
  const auto drawn = static_cast<std::int32_t>(game_call<GameFn::rand>());
  return rds8(kRandomWalkSteps + static_cast<std::uint32_t>((drawn >> 4) % kRandomWalkDirections));
}

void start_random_walk(std::uint32_t object, std::int32_t scale) {
  // The scale is in 256ths, and adding 128 rounds to the nearest pixel: scale 256 gives 30, scale
  // 100 gives 3128 >> 8 = 12.
  const std::int32_t step = (scale * kRandomStep + 128) >> 8;
  const std::int32_t x = rds32(object + kObjectX) + step * random_step_direction();
  const std::int32_t y = rds32(object + kObjectY) + step * random_step_direction();
  // The inner maximum below keeps the upper bound from falling under 0, since std::clamp needs its
  // bounds in order.
  const std::int32_t last_column = rds32(kScreenPitch) - 1;
  game_call<GameFn::object_do_action>(0u, kWalkKind, rd32(object + kObjectId), -1,
                                      std::clamp(x, 0, std::max(last_column, 0)),
                                      std::clamp(y, 0, kLastRandomWalkLine));
}

// Brings the object's sprite in line with its place; the point counter
// advances.
void place_sprite(std::uint32_t object, std::uint32_t sprite, bool walks, Placement& placement) {
  // A carried object keeps this value, so a random walk of it would step the full 30 pixels; its
  // sprite's scale is not touched here.
  std::int32_t scale = kFullScale;
  if (!object_is_carried(object)) {
    game_call<GameFn::sprite_free_path>(sprite);
    scale = walk_area_scale(object);
    game_call<GameFn::sprite_set_scale>(sprite, scale);
  }
  set_sequence(object, sprite);
  if (walks && (rd8(current_location() + kLocationArrivalVariant) & kRandomWalks) != 0)
    start_random_walk(object, scale);
  // Reads the y that place_at_spot may just have changed: y 300 gives layer -300.
  game_call<GameFn::control_set_layer>(sprite, -rds32(object + kObjectY));
  game_call<GameFn::sprite_set_script_value>(sprite, object);
  // State 1 marks the pointer as a sprite rather than a hotspot control; object_scene_sprite and
  // drop_object_sprite go by it.
  wr32(object + kObjectSpriteState, 1);
  game_call<GameFn::sprite_show>(sprite);
  // An object that never gets this far does not advance the counter, so the next one is offered
  // the same spot.
  ++placement.point;
  // The caller has already tested presence, so this matters only if one of the calls above has
  // cleared the flag.
  if (!object_is_present(object)) game_call<GameFn::sprite_hide>(sprite);
}

// Places one shown object; false when it is left as it stands (not stamped).
bool place_shown(std::uint32_t object, Placement& placement) {
  bool walks = placement.flag;
  std::uint32_t sprite = rd32(object + kObjectSprite);
  const bool has_sprite = sprite != 0 && rds32(object + kObjectSpriteState) == 1;
  if (has_sprite) {
    if (rds8(object + kObjectScene) == shown_scene()) {
      game_call<GameFn::sprite_show>(sprite);
      // Objects already standing in this scene keep their place, except those of the accompanying
      // list, which may still be moved to a spot.
      if (!is_list(placement.list, LocationList::accompanying)) walks = false;
    } else if (rd32(object + kObjectId) > kLastCharacter ||
               !is_list(placement.list, LocationList::placed)) {
      // A sprite stamped with another scene is brought over only for ids up to 15 in the placed
      // list; otherwise it is hidden and the object keeps its old stamp.
      game_call<GameFn::sprite_hide>(sprite);
      return false;
    }
  }
  if (walks) place_at_spot(object, placement.point);
  if (sprite == 0) {
    // The result is true although there is no sprite, so that the object is still stamped with the
    // scene.
    if (rds16(object + kObjectSpriteNumber) == kNoSpriteNumber) return true;
    sprite = make_placed_sprite(object);
    if (sprite == 0) return true;
  } else if (!has_sprite) {
    return true;  // a hotspot control stays as it is
  }
  place_sprite(object, sprite, walks, placement);
  return true;
}

}  // namespace

void location_place_object(std::uint32_t list, std::uint8_t hide, std::uint8_t flag,
                           std::int32_t start) {
  Placement placement{list, hide != 0, flag != 0, kSpotPoints - start};
  // The next link is read after the object has been handled, so its node must still be valid then.
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    const bool every_scene = is_list(list, LocationList::every_scene);
    if (placement.hide || !object_is_present(object)) {
      // Objects of the every_scene list keep the scene they carry, because the comparison at the
      // end of the loop needs it.
      if (!every_scene) stamp(object);
      if (const std::uint32_t sprite = object_scene_sprite(object); sprite != 0) {
        game_call<GameFn::sprite_free_path>(sprite);
        game_call<GameFn::sprite_hide>(sprite);
      }
      continue;
    }
    if (!place_shown(object, placement)) continue;
    if (!every_scene) {
      stamp(object);
    } else if (rds8(object + kObjectScene) != shown_scene()) {
      if (const std::uint32_t sprite = object_scene_sprite(object); sprite != 0)
        game_call<GameFn::sprite_hide>(sprite);
    }
  }
}

void objects_remove_sprites(std::uint32_t list) {
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    drop_object_sprite(object);
    // Needed besides drop_object_sprite, which returns early and leaves the state as it was when
    // there is no sprite.
    wr32(object + kObjectSpriteState, static_cast<std::uint32_t>(kNoSpriteState));
    wr8(object + kObjectScene, kUnplacedScene);
  }
}
