// Presses and releases on the location view turned into actions of the
// player character: finding the object under a point, walking, looking,
// talking, using, using a held item, dropping a dragged object onto another
// or into the item row, and the player character's answer to what an action
// reports.
#pragma once

#include <cstdint>

// The game's table of the four click cases, indexed by the panel mode.
inline constexpr std::uint32_t kViewClickCases = 0x4387CC;

// The lowest row of the location view; the panel lies below it.
inline constexpr std::int32_t kViewBottomRow = 399;

// Whether the location's actor record is set and the character is able to
// act (its condition above its critical level).
bool location_actor_can_act();
// The object id of the held item, -1 with nothing held.
std::int32_t held_item_object_id();

// Game functions (arguments and results as the guest sees them).

// The topmost object of the `ListNode` list under the pointer of the mouse
// record, among the objects of the current view with a shown sprite: a lower
// layer wins, the earlier object on equal layers. The player character is
// found only while an item is held. 0 when none.
std::uint32_t hit_test_object_list(std::uint32_t list, std::uint32_t mouse);
// The object under the pointer over the location's lists: a much smaller
// object (less than a quarter of the area) wins over the one found so far,
// else the lower layer. In use mode with nothing held only the objects that
// are neither placed nor waiting to be placed are found. 0 when none.
std::uint32_t find_object_at_point(std::uint32_t mouse);
// Handler of the screen root for presses and releases; called directly
// (entry 0) with the target object as the third argument by the item row.
// -1 when the event is not the view's, else -2.
std::int32_t handle_view_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// The player character's response to an action's result, run as a
// conversation with the dialogue log switched off.
void say_action_response(std::uint32_t result, std::uint32_t action);

// The cases of a click on an object, one per panel mode, reached through the
// game's table of them; each acts on the object last pressed on (the
// location's target) with the point of `event` and answers -2.
std::int32_t view_click_case_walk(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t view_click_case_look(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t view_click_case_use(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t view_click_case_talk(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
