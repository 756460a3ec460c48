/*
 * Turns mouse presses and releases on the location view into actions and passes their results on
 * to be answered in dialogue. A press finds the object under the pointer, stores it as the
 * location's target and picks a case by panel mode; the cases read the target back from the
 * location, so it must be stored first. In use mode with nothing held, a press only records where
 * a drag starts, and the release performs the action. The press-handled flag joins the two halves:
 * a press on the view sets it, and that one use case clears it again so that the release may act.
 */
#include "game/locations/view_clicks.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/locations/item_sound.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/records/dialogue_state.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The action codes that the view gives to object_do_action.
constexpr std::uint32_t kViewUseAction = 0;
constexpr std::uint32_t kViewDropAction = 1;
constexpr std::uint32_t kViewLookAction = 2;
constexpr std::uint32_t kViewWalkAction = 4;
constexpr std::uint32_t kViewTalkAction = 5;
// Also what `held_item_object_id` answers with nothing held, so an empty hand and a missing
// argument look the same to the action.
constexpr std::int32_t kNoArgument = -1;

// Objects of this kind are walked to as ground rather than approached.
constexpr std::uint8_t kGroundObjectKind = 2;

// Bits of an action's result: an item was involved, the sound item may not
// sound, the sound item sounded.
constexpr std::uint32_t kItemResultBit = 0x02;
constexpr std::uint32_t kSoundBlockedBit = 0x8000;
constexpr std::uint32_t kItemSoundedBit = 0x100000;
// The sound item's sound in the press case and in the drop onto another
// object.
constexpr std::uint32_t kPressItemSoundName = 0x4F3F2F;
constexpr std::uint32_t kDropItemSoundName = 0x4F3F22;

// Fills the last three arguments of the response's `dialogue_run` call.
constexpr std::uint32_t kResponseNoValue = 0xFFFFFFFF;

// The item row's drop box lies between the first and the sixth slot.
constexpr std::uint32_t kLastItemSlot = kLocationItemSlots + 4 * (kLocationItemSlotCount - 1);

// Read afresh on each call because `act` replaces the record; a value kept from before an action
// may name the former actor.
std::uint32_t actor_record() { return rd32(current_location() + kLocationActorRecord); }
std::uint32_t target() { return rd32(current_location() + kLocationSecondActorRecord); }
std::int32_t player_character() { return kLocationPlayerCharacter.get(); }

// Only the bottom row is tested, row 399 still being inside; the pointer's column and the top edge
// are not looked at.
bool point_in_view(std::uint32_t event) { return UiEvent(event).mouse_y().get() <= kViewBottomRow; }

// The object must have a sprite. Objects found by `hit_test_object_list` do, since it skips those
// without one.
std::int32_t sprite_layer(std::uint32_t object) {
  return static_cast<std::int32_t>(
      game_call<GameFn::control_get_layer>(rd32(object + kObjectSprite)));
}

// The box has inclusive edges. It comes from the object's own place and size, or from its sprite's
// bounds as soon as either place coordinate is -1.
bool point_in_hit_box(std::uint32_t object, const UiEvent& mouse) {
  const std::int32_t left = rds32(object + kObjectPlaceX);
  const std::int32_t top = rds32(object + kObjectPlaceY);
  std::int64_t x0, y0, x1, y1;
  if (left == -1 || top == -1) {
    const UiControl sprite(rd32(object + kObjectSprite));
    x0 = sprite.left().get();
    y0 = sprite.top().get();
    x1 = sprite.right().get();
    y1 = sprite.bottom().get();
  } else {
    x0 = left;
    y0 = top;
    // The -1 makes the right edge inclusive: left 100 and width 20 give columns 100 to 119. The
    // sum is done in 64 bits, so a large place cannot overflow.
    x1 = x0 + rds16(object + kObjectWidth) - 1;
    y1 = y0 + rds16(object + kObjectHeight) - 1;
  }
  const std::int64_t x = mouse.mouse_x().get();
  const std::int64_t y = mouse.mouse_y().get();
  return x0 <= x && x <= x1 && y0 <= y && y <= y1;
}

std::int32_t object_area(std::uint32_t object) {
  // Two 16-bit factors give at most 2^30 in size, which fits the 32-bit result.
  return std::int32_t{rds16(object + kObjectWidth)} * rds16(object + kObjectHeight);
}

// The act step: the actor's pending actions are cancelled (unless told
// otherwise), the player character becomes the actor and acts on `object`
// at the point of the handler's third argument. Answers the result.
std::uint32_t act(std::uint32_t object, std::uint32_t action, std::int32_t argument,
                  std::uint32_t event, bool cancel_pending = true) {
  const std::uint32_t location = current_location();
  if (cancel_pending)
    game_call<GameFn::object_run_pending>(actor_record(),
                                          static_cast<std::uint32_t>(PendingMode::cancel));
  // The cancelling comes before this change of actor, so it reaches the pending actions of whoever
  // was acting until now, not those of the player character.
  const std::int32_t player = player_character();
  wr32(location + kLocationActor, static_cast<std::uint32_t>(player));
  wr32(location + kLocationActorRecord, game_call<GameFn::object_resolve>(player));
  const UiEvent point(event);
  return game_call<GameFn::object_do_action>(object, action, player, argument,
                                             point.mouse_x().get(), point.mouse_y().get());
}

// A result of 0 means there is nothing to say, and no response is looked up.
void respond(std::uint32_t result, std::uint32_t action) {
  if (result != 0) game_call<GameFn::say_action_response>(result, action);
}

void act_and_respond(std::uint32_t object, std::uint32_t action, std::int32_t argument,
                     std::uint32_t event) {
  respond(act(object, action, argument, event), action);
}

// What a use with a held item adds to the result; the held item is read
// after the action, which may have dropped it.
std::uint32_t apply_held_item_rule(std::uint32_t result, std::uint32_t sound_name) {
  // For example, result 0x03 becomes 0x01 with an empty hand and stays 0x03 with an ordinary item.
  // With the sound item it becomes 0x100003 and the sound plays; if 0x8000 is also set there is no
  // sound and the item bit is set as usual.
  const std::uint32_t held = kLocationHeldItem.get();
  if (held == 0) return result & ~kItemResultBit;
  if (rds32(held) == kSoundItemId && (result & kSoundBlockedBit) == 0) {
    play_item_sound(sound_name);
    return result | kItemSoundedBit;
  }
  return result | kItemResultBit;
}

bool in_item_row_box(std::uint32_t event) {
  const std::uint32_t first = rd32(kLocationItemSlots);
  const std::uint32_t last = rd32(kLastItemSlot);
  // Both end slots must exist, as the box is spanned from the first one's top left corner to the
  // last one's bottom right. The edges themselves do not count as inside.
  if (first == 0 || last == 0) return false;
  const UiEvent point(event);
  const std::int32_t x = point.mouse_x().get();
  const std::int32_t y = point.mouse_y().get();
  return x > UiControl(first).left().get() && x < UiControl(last).right().get() &&
         y > UiControl(first).top().get() && y < UiControl(last).bottom().get();
}

// Returns the drag fields to their idle state; without the reset, the next release in use mode
// would be taken for the end of this drag.
void close_drag() {
  kLocationHandlerValue.set(kLocationNoDragStart);
  kLocationDragStartY.set(kLocationNoDragStart);
  kLocationHandlerFlag.set(0);
  kLocationPressHandled.set(0);
}

// A release in use mode after a press that led to no action: the object
// pressed on (or an item dragged out of the item row) is dropped where the
// pointer is.
std::int32_t drop(std::uint32_t event) {
  // With no drag start recorded, the release counts only inside the view and with a target set. A
  // recorded start skips both tests, so a drag may end below the view, over the item row.
  if (kLocationHandlerValue.get() == kLocationNoDragStart) {
    if (!point_in_view(event)) return kEventPassesOn;
    if (target() == 0) return kEventConsumed;
  } else {
    game_call<GameFn::cursor_from_sprite_frame>(0u, kNoArgument);
  }
  // Taken once before any action runs, so every branch works on the object that was pressed even
  // if the action changes the location's target.
  const std::uint32_t dragged = target();
  if (in_item_row_box(event)) {
    // The item row is tested before the objects of the view. This is the one action here that
    // leaves the actor's pending actions standing.
    respond(act(dragged, kViewDropAction, kNoArgument, event, false), kViewDropAction);
  } else if (const std::uint32_t under = game_call<GameFn::find_object_at_point>(event);
             under == 0) {
  } else if (under == dragged) {
    // Pressed and released on the same object, which is a plain use. The item bit just follows
    // whether something is held afterwards, and the sound item stays silent.
    std::uint32_t result = act(dragged, kViewUseAction, held_item_object_id(), event);
    result = kLocationHeldItem.get() != 0 ? result | kItemResultBit : result & ~kItemResultBit;
    respond(result, kViewUseAction);
  } else if (dragged != 0) {
    // The dragged object is the one acted on; the object under the pointer goes along only as the
    // id in the argument.
    const std::uint32_t result = act(dragged, kViewUseAction, rds32(under + kObjectId), event);
    respond(apply_held_item_rule(result, kDropItemSoundName), kViewUseAction);
  }
  // Reached by all branches, including a release over nothing, which performs no action but still
  // ends the drag.
  close_drag();
  return kEventConsumed;
}

std::int32_t release_on_view(std::uint32_t event) {
  if (kLocationPanelMode.get() != kUseMode || kLocationPressHandled.get() != 0) {
    // The press has already done its work, so the release only clears the flag for the next press
    // and is consumed.
    kLocationPressHandled.set(0);
    return kEventConsumed;
  }
  return drop(event);
}

}  // namespace

std::int32_t held_item_object_id() {
  const std::uint32_t held = kLocationHeldItem.get();
  // The object id is the first word of the held item's record.
  return held == 0 ? kNoArgument : rds32(held);
}

bool location_actor_can_act() {
  const std::uint32_t actor = actor_record();
  return actor != 0 && companion_past_limit(actor);
}

std::uint32_t hit_test_object_list(std::uint32_t list, std::uint32_t mouse) {
  const std::int32_t view = rds32(current_location() + kLocationScene);
  const bool holding = kLocationHeldItem.get() != 0;
  const UiEvent point(mouse);
  std::uint32_t best = 0;
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    if (object == 0 || rds8(object + kObjectScene) != view) continue;
    const std::uint32_t sprite = rd32(object + kObjectSprite);
    if (sprite == 0 || UiControl(sprite).has(kControlHidden)) continue;
    if (!point_in_hit_box(object, point)) continue;
    if (rds32(object + kObjectId) == player_character() && !holding) continue;
    // On equal layers the earlier object stays: layers 5, 3, 3 give the second object. The sprite
    // checks above must come first, since the layer is read through the sprite.
    if (best != 0 && sprite_layer(object) >= sprite_layer(best)) continue;
    best = object;
  }
  return best;
}

std::uint32_t find_object_at_point(std::uint32_t mouse) {
  const std::uint32_t location = current_location();
  const bool only_loose =
      kLocationPanelMode.get() == kUseMode && kLocationHeldItem.get() == 0;
  std::uint32_t lists[4];
  std::size_t count = 0;
  lists[count++] = location_list(LocationList::boxed);
  if (!only_loose) {
    lists[count++] = location_list(LocationList::placed);
    lists[count++] = location_list(LocationList::waiting);
  }
  // Searched last, so on an equal layer and without being much smaller, an object here loses to
  // one found in the lists before.
  lists[count++] = location_list(LocationList::accompanying);

  std::uint32_t best = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t head = rd32(location + lists[i]);
    if (head == 0) continue;
    const std::uint32_t found = game_call<GameFn::hit_test_object_list>(head, mouse);
    if (found == 0) continue;
    // With a best area of 4000, an object of 900 wins on any layer, while one of 1000 needs a
    // lower layer. The result therefore depends on the order of the lists.
    if (best == 0 || object_area(found) < object_area(best) / 4 ||
        sprite_layer(found) < sprite_layer(best))
      best = found;
  }
  return best;
}

std::int32_t handle_view_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event) {
  if (!location_actor_can_act()) return kEventPassesOn;
  std::uint32_t object = event;
  // Without a handler entry the third argument is already the target object, so neither the
  // release check nor the search under the pointer applies.
  if (entry != 0) {
    if (UiHandler(entry).kind().get() == kReleaseHandler) return release_on_view(event);
    if (!point_in_view(event)) return kEventPassesOn;
    object = game_call<GameFn::find_object_at_point>(event);
  }
  // Set for every press that gets this far; only the use case with nothing held takes it back.
  kLocationPressHandled.set(1);
  const std::uint32_t location = current_location();
  const std::int8_t mode = kLocationPanelMode.get();
  // A press on empty ground can only start a walk, and leaves the location's previous target in
  // place.
  if (object == 0) {
    if (mode == kWalkMode && rd8(location + kLocationWalkingOff) == 0 &&
        (rd32(actor_record() + kObjectFlags) & kObjectPresent) != 0)
      act_and_respond(0, kViewWalkAction, kNoArgument, event);
    return kEventConsumed;
  }
  wr32(location + kLocationSecondActorRecord, object);
  // Keeps the mode within the four entries of the case table that it indexes below.
  if (mode < kLookMode || mode > kUseMode) return kEventConsumed;
  const auto mode_case = [&](GameFn fn, auto body) {
    return guest_case(guest_address_of(fn), [&, body] { body(control, entry, event); });
  };
  // The address read from the game's table selects the case, so the mode itself is not compared
  // with the cases here.
  guest_switch(rd32(kViewClickCases + 4 * static_cast<std::uint32_t>(mode)),
               mode_case(GameFn::view_click_case_walk, &view_click_case_walk),
               mode_case(GameFn::view_click_case_look, &view_click_case_look),
               mode_case(GameFn::view_click_case_use, &view_click_case_use),
               mode_case(GameFn::view_click_case_talk, &view_click_case_talk));
  return kEventConsumed;
}

std::int32_t view_click_case_walk(std::uint32_t, std::uint32_t, std::uint32_t event) {
  const std::uint32_t object = target();
  const bool ground = rd8(object + kObjectKind) == kGroundObjectKind;
  if (rd8(current_location() + kLocationWalkingOff) == 0) {
    // Ground wider than one pixel is walked on at the point clicked, with no object given;
    // anything else is walked to as an object. With walking off, ground is used instead and other
    // objects do nothing.
    if (ground && rds16(object + kObjectWidth) > 1)
      act_and_respond(0, kViewWalkAction, kNoArgument, event);
    else
      act_and_respond(object, kViewWalkAction, rds32(object + kObjectId), event);
  } else if (ground) {
    act_and_respond(object, kViewUseAction, rds32(object + kObjectId), event);
  }
  return kEventConsumed;
}

std::int32_t view_click_case_look(std::uint32_t, std::uint32_t, std::uint32_t event) {
  const std::uint32_t object = target();
  if (rd8(current_location() + kLocationWalkingOff) != 0 &&
      rd8(object + kObjectKind) == kGroundObjectKind)
    act(object, kViewUseAction, kNoArgument, event);
  else
    act_and_respond(object, kViewLookAction, kNoArgument, event);
  return kEventConsumed;
}

std::int32_t view_click_case_use(std::uint32_t, std::uint32_t, std::uint32_t event) {
  if (kLocationHeldItem.get() == 0) {
    const UiEvent point(event);
    kLocationHandlerValue.set(static_cast<std::int16_t>(point.mouse_x().get()));
    kLocationDragStartY.set(static_cast<std::int16_t>(point.mouse_y().get()));
    kLocationHandlerFlag.set(0);
    // Undoes the mark set by `handle_view_click`, so that the coming release goes on to `drop` and
    // finds the start point stored here.
    kLocationPressHandled.set(0);
    return kEventConsumed;
  }
  const std::uint32_t result = act(target(), kViewUseAction, held_item_object_id(), event);
  respond(apply_held_item_rule(result, kPressItemSoundName), kViewUseAction);
  return kEventConsumed;
}

std::int32_t view_click_case_talk(std::uint32_t, std::uint32_t, std::uint32_t event) {
  act_and_respond(target(), kViewTalkAction, held_item_object_id(), event);
  return kEventConsumed;
}

void say_action_response(std::uint32_t result, std::uint32_t action) {
  // The switch goes back on at the end whether or not a response was found; an early return added
  // between the two would leave the log off.
  kDialogueLogSwitch.set(0);
  const std::int32_t player = player_character();
  const std::uint32_t response = game_call<GameFn::dialogue_find_response>(action, player, result);
  if (response != 0) {
    const std::uint32_t location = current_location();
    game_call<GameFn::dialogue_run>(rds32(location + kLocationNumber),
                                    rd32(location + kLocationSecondActorRecord), player, response,
                                    kResponseNoValue, kResponseNoValue, kResponseNoValue);
  }
  kDialogueLogSwitch.set(1);
}
