/*
 * Keeps what an object shows on the screen in agreement with its record. object_setup_sprite works
 * out whether the object is present, carried and in the current scene, then makes, updates or
 * drops its sprite or hotspot control, and after that adjusts the location's lists and the timer.
 * Sprite and control share one pointer field, and the state field beside it tells them apart: 1
 * for a sprite, 0 for a control, -1 for neither. Whoever frees or changes the pointer has to go by
 * that state. The small helpers at the end also serve the code that places objects in a scene.
 */
#include "game/location_objects/object_sprites.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_names.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/timed_objects.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug formats of the game's data: a new area object (with its id) and a
// sprite that could not be made.
constexpr std::uint32_t kAreaObjectLine = 0x500634;
constexpr std::uint32_t kNoSpriteLine = 0x500671;
// Source-file texts and lines of the two allocations.
constexpr std::uint32_t kSpriteSourceFile = 0x50065C;
constexpr std::uint32_t kSpriteSourceLine = 536;
constexpr std::uint32_t kHotspotSourceFile = 0x50068D;
constexpr std::uint32_t kHotspotSourceLine = 619;

// Ids above this one get a sprite; above the next, a hotspot control and the
// lists of boxed objects and walkers.
constexpr std::uint32_t kLastIdWithoutSprite = 15;
// Id 16 falls between the two limits: it can have a sprite but never a hotspot control.
constexpr std::uint32_t kLastIdWithoutHotspot = 16;
// Sprite numbers from this one (as 16-bit values) on mean none.
constexpr std::uint16_t kFirstNoSpriteNumber = 0xFFFE;
// A present object whose +56 is this value is listed for the talks of the
// location screen, except the one object of this id.
constexpr std::int32_t kTalkListValue = 95;
constexpr std::uint32_t kUnlistedTalkObject = 0x5F0100;
// Sequence values: -1 starts sequence 0, -2 and below hide the sprite.
constexpr std::int16_t kFirstSequenceValue = -1;
constexpr std::int16_t kNoLayer = -1;
constexpr std::int16_t kNoObjectBox = -1;
constexpr std::int16_t kNotTimed = -1;
constexpr std::uint32_t kUseKind = 0;

bool has_flag(std::uint32_t object, std::uint32_t flag) {
  return (rd32(object + kObjectFlags) & flag) != 0;
}

// The object's scene is a signed byte, so a stored 255 compares as -1.
bool in_current_scene(std::uint32_t object) {
  return rds8(object + kObjectScene) == rds32(current_location() + kLocationScene);
}

bool rebuild_pending() { return rd8(current_location() + kLocationRebuildPending) != 0; }

// A layer of -1 means that the foot line decides: y 300 gives -300. Other values are negated, so 5
// gives -5.
std::int32_t object_layer(std::uint32_t object) {
  const std::int16_t layer = rds16(object + kObjectLayer);
  return layer == kNoLayer ? -rds32(object + kObjectY) : -layer;
}

// An area object registers for the walk area it stands in, and every placed
// object standing in that area at once uses it.
void register_area_object(std::uint32_t object) {
  const std::uint32_t id = rd32(object + kObjectId);
  if (location_list_node(LocationList::area_objects, object) == 0) {
    game_call<GameFn::debug_printf>(kAreaObjectLine, id);
    // Appending may change the head, so the result is stored back in the location.
    set_location_list_head(LocationList::area_objects,
                           game_call<GameFn::list_append>(
                               location_list_head(LocationList::area_objects), object));
  }
  // While a rebuild is pending the object is listed, but its walk area is not looked up and nobody
  // is made to use it.
  if (rebuild_pending()) return;
  // The area number is written into the object through the address passed. The loop below compares
  // against it, so this must come first.
  game_call<GameFn::locate_walk_area>(1, rds32(object + kObjectX), rds32(object + kObjectY),
                                      object + kObjectWalkArea, 0u);
  std::uint32_t node = location_list_head(LocationList::placed);
  while (node != 0) {
    // Read before the calls below, so that the walk can go on even if they take this node off the
    // list.
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t standing = rd32(node + kListNodeData);
    if (rd32(standing + kObjectWalkArea) == rd32(object + kObjectWalkArea)) {
      // The standing object's pending action is cancelled before it is given the new one.
      game_call<GameFn::object_run_pending>(standing, static_cast<std::uint32_t>(PendingMode::cancel));
      game_call<GameFn::object_do_action>(object, kUseKind, rd32(standing + kObjectId), -1, -1, -1);
    }
    node = next;
  }
}

// The object's sprite from the file its sprite number names; none without
// memory or without a name for the number (the debug line says so).
void make_sprite(std::uint32_t object) {
  const std::uint32_t memory =
      game_call<GameFn::mem_alloc_2>(kObjectSpriteBytes, kSpriteSourceFile, kSpriteSourceLine);
  // Stays 0 when memory or the name is missing; both cases end in the same debug line, and the
  // state field is then not written.
  std::uint32_t sprite = 0;
  if (memory != 0) {
    const std::uint32_t name = game_call<GameFn::sprite_file_name>(
        kSpriteModuleContext, static_cast<std::int32_t>(rds16(object + kObjectSpriteNumber)), 0);
    if (name != kNoSpriteName)
      sprite = game_call<GameFn::sprite_create>(memory, name, 1u);
    else
      game_call<GameFn::mem_release>(memory);
  }
  wr32(object + kObjectSprite, sprite);
  if (sprite != 0)
    wr32(object + kObjectSpriteState, 1);
  else
    game_call<GameFn::debug_printf>(kNoSpriteLine, rd32(object + kObjectId));
}

// Expects a sprite of state 1. An object that is not placed keeps its sprite's old position and
// scale but still gets its sequence, link and layer.
void update_sprite(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  const std::int32_t x = rds32(object + kObjectX);
  const std::int32_t y = rds32(object + kObjectY);
  if (x != kObjectNotPlaced && y != kObjectNotPlaced) {
    // Only walkers are scaled by their walk area, and not while a rebuild is pending; other placed
    // objects are drawn at full size.
    if (rd8(object + kObjectKind) == kWalkerObject && !rebuild_pending()) {
      // Outside every area nothing is written and the scale stays.
      GuestFrame scale(4);
      wr32(scale.address(), kFullScale);
      if (game_call<GameFn::locate_walk_area>(2, x, y, object + kObjectWalkArea,
                                              scale.address()) != 0)
        game_call<GameFn::sprite_set_scale>(sprite, rd32(scale.address()));
    } else {
      game_call<GameFn::sprite_set_scale>(sprite, kFullScale);
    }
    game_call<GameFn::sprite_set_position>(sprite, x, y);
  }
  // Shown before the sequence is looked at, because a value of -2 or below hides the sprite again;
  // the other order would undo that.
  game_call<GameFn::sprite_show>(sprite);
  const std::int16_t sequence = rds16(object + kObjectSequence);
  if (sequence == kFirstSequenceValue)
    game_call<GameFn::sprite_set_sequence>(sprite, 0);
  else if (sequence < kFirstSequenceValue)
    game_call<GameFn::sprite_hide>(sprite);
  else
    game_call<GameFn::sprite_set_sequence>(sprite, static_cast<std::int32_t>(sequence));
  game_call<GameFn::sprite_set_script_value>(sprite, object);
  game_call<GameFn::control_set_layer>(sprite, object_layer(object));
}

// An invisible rectangle over the object's box.
void make_hotspot(std::uint32_t object) {
  const std::uint32_t memory =
      game_call<GameFn::mem_alloc_2>(UiControl::kBytes, kHotspotSourceFile, kHotspotSourceLine);
  // Written before the memory check, so a failed allocation leaves state 0 with no control;
  // drop_object_sprite then does nothing, as it tests the pointer first.
  wr32(object + kObjectSpriteState, 0);
  if (memory == 0) return;
  const std::int32_t width = rds16(object + kObjectWidth);
  const std::int32_t height = rds16(object + kObjectHeight);
  // Half the width rounded down, also for a negative width.
  const std::int32_t left = rds32(object + kObjectX) - (width >> 1);
  const std::int32_t bottom = rds32(object + kObjectY);
  const std::uint32_t control = game_call<GameFn::create_control>(
      memory, kScreenRoot, left, bottom - height, left + width, bottom, 0u);
  wr32(object + kObjectSprite, control);
  game_call<GameFn::control_set_layer>(control, object_layer(object));
}

// A sprite is tried first, and the hotspot control is the fallback when the object has no usable
// sprite number or the sprite could not be made.
void show_in_scene(std::uint32_t object) {
  const std::uint32_t id = rd32(object + kObjectId);
  if (rd32(object + kObjectSprite) == 0 && id > kLastIdWithoutSprite &&
      rd16(object + kObjectSpriteNumber) < kFirstNoSpriteNumber &&
      rds32(object + kObjectX) != kObjectNotPlaced)
    make_sprite(object);
  // The field is read again because make_sprite may just have filled it.
  if (rd32(object + kObjectSprite) != 0) {
    // A hotspot control, once made, is not changed.
    if (rds32(object + kObjectSpriteState) == 1) update_sprite(object);
  } else if (id > kLastIdWithoutHotspot && rds32(object + kObjectX) != kObjectNotPlaced &&
             rds16(object + kObjectWidth) != kNoObjectBox) {
    make_hotspot(object);
  }
}

// Being carried plays no part here: a present object whose scene matches counts as in the scene
// even while carried.
void update_scene_lists(std::uint32_t object, bool present, bool in_scene) {
  const std::uint32_t id = rd32(object + kObjectId);
  // The scene is not asked for, so a present object is listed from whichever scene it is in. This
  // function never takes it off that list.
  if (rds32(object + kObjectTalkSecond) == kTalkListValue && present && id != kUnlistedTalkObject)
    location_list_add(LocationList::talk_95, object);
  if (!present || !in_scene) {
    location_list_drop(LocationList::boxed, object);
    location_list_drop(LocationList::walkers, object);
    return;
  }
  const std::uint8_t kind = rd8(object + kObjectKind);
  // Both sides of the box must be set; -1 in either one keeps the object off the list.
  if (rds16(object + kObjectWidth) != kNoObjectBox && rds16(object + kObjectHeight) != kNoObjectBox &&
      id > kLastIdWithoutHotspot)
    location_list_add(LocationList::boxed, object);
  if (kind == kOrdinaryObject && rds16(object + kObjectSpriteNumber) != -1)
    location_list_add(LocationList::sprites, object);
  if (id > kLastIdWithoutHotspot && kind == kWalkerObject)
    location_list_add(LocationList::walkers, object);
}

// The timed list holds present objects in the current scene whose period is neither -1 nor 0. An
// untimed object returns at once, without the list being touched.
std::uint32_t update_timer(std::uint32_t object, bool present, bool in_scene) {
  const std::int16_t period = rds16(object + kObjectPeriod);
  if (period == kNotTimed) return static_cast<std::uint32_t>(-1);
  if (!present || !in_scene) return location_list_drop(LocationList::timed, object);
  // A period of 0 neither arms the timer nor changes the object's membership in the list.
  if (period == 0) return object;
  // Armed on each call that gets here, also for an object already listed; the search below just
  // prevents a second node.
  arm_object_timer(object);
  if (const std::uint32_t node = location_list_node(LocationList::timed, object); node != 0)
    return node;
  const std::uint32_t head =
      game_call<GameFn::list_push>(location_list_head(LocationList::timed), object);
  set_location_list_head(LocationList::timed, head);
  return head;
}

}  // namespace

// Area registration comes first because it can make other objects act. The carried flag and the
// scene are read after it, so they reflect what those actions did to this object; presence is read
// before.
std::uint32_t object_setup_sprite(std::uint32_t object) {
  const bool present = has_flag(object, kObjectPresent);
  if (rd8(object + kObjectKind) == kAreaObject && in_current_scene(object) && present)
    register_area_object(object);

  if (has_flag(object, kObjectAccompanying))
    location_list_add(LocationList::accompanying, object);
  else
    location_list_drop(LocationList::accompanying, object);

  const bool carried = object_is_carried(object);
  const bool in_scene = in_current_scene(object);
  const bool shown = present && !carried && in_scene;
  // The upper half of an id is its location number: 0x5F0100 belongs to location 95. A shown
  // object of another location gets nothing made here, but what it already has is kept.
  if (shown && (rd32(object + kObjectId) >> 16) == rd32(current_location() + kLocationNumber))
    show_in_scene(object);
  if (!shown) {
    // Runs for absent and carried objects and for those of other scenes, and does nothing when
    // there is no sprite or control.
    drop_object_sprite(object);
    if (!carried) location_list_drop(LocationList::carried, object);
  }
  update_scene_lists(object, present, in_scene);
  return update_timer(object, present, in_scene);
}

std::uint32_t object_has_flags(std::uint32_t object, std::uint32_t mask) {
  const std::uint32_t flags = rd32(object + kObjectFlags);
  // Callers must look at the low byte alone: flags 0x1234 with mask 4 give 0x1201, and with mask 1
  // they give 0x1200, which is not 0 either.
  return (flags & 0xFFFFFF00u) | ((flags & mask) != 0 ? 1u : 0u);
}

bool object_is_carried(std::uint32_t object) {
  // The mask cuts off the flag word's upper bytes, which would otherwise spoil the comparison with
  // 1.
  return (game_call<GameFn::object_has_flags>(object, kObjectCarried) & 0xFF) == 1;
}

std::int32_t walk_area_scale(std::uint32_t object) {
  GuestFrame scale(4);
  // Filled in beforehand because the lookup writes nothing outside the walk areas; this is then
  // the result.
  wr32(scale.address(), kFullScale);
  game_call<GameFn::locate_walk_area>(2, rds32(object + kObjectX), rds32(object + kObjectY),
                                      object + kObjectWalkArea, scale.address());
  return rds32(scale.address());
}

// An equal counter is not yet past the limit. As both bytes are signed, a stored 0xFF counts as
// -1.
bool companion_past_limit(std::uint32_t object) {
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  return companion != 0 &&
         rds8(companion + kCompanionCounter) > rds8(companion + kCompanionThreshold);
}

// Lets callers use sprite functions without testing the state themselves, since a control's
// pointer comes back as 0.
std::uint32_t object_scene_sprite(std::uint32_t object) {
  return rds32(object + kObjectSpriteState) == 1 ? rd32(object + kObjectSprite) : 0;
}

// Can be called again without harm, because the pointer is cleared at the end and a 0 pointer
// returns at once.
void drop_object_sprite(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite == 0) return;
  switch (rds32(object + kObjectSpriteState)) {
    case 1:
      // The delete call gets 0 as its second argument and the pointer it returns is released here,
      // so the two calls belong together.
      game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
      break;
    case 0:
      game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(sprite, 0u));
      break;
    default:
      break;
  }
  // Cleared for every state, also where nothing was freed, so that no later call sees the old
  // pointer.
  wr32(object + kObjectSprite, 0);
  wr32(object + kObjectSpriteState, static_cast<std::uint32_t>(kNoSpriteState));
}
