// The party screen's presses: a double press moves an object to where it
// naturally goes (an item to the chosen strip and back, a walker into the
// first free slot or out of its slot), a single press records the object
// for a drag, and the root's held and released button handler shows the
// object's picture on the pointer and drops it: a walker into a slot, an
// item onto the strip, either back to its pool.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them). Each is a
// control's handler, called with the control, the handler entry (its caller
// value the row or the slot) and the mouse record.

std::int32_t mode1_item_pool_press(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
std::int32_t mode1_walker_pool_press(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t mouse);
// A press on the selection button: the selected entry of the focused pool.
std::int32_t mode1_press_selection(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
std::int32_t mode1_slot_press(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
std::int32_t mode1_chosen_item_press(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t mouse);
// The root's handler of the held button (kind 1) and the release (kind 4).
std::int32_t mode1_drag_handler(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
