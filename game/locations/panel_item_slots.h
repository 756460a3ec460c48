// The item row at work in the panel: the six slots' draw and click
// handlers, and the actions of the row's back and forward buttons, which
// move the window of shown items by one.
#pragma once

#include <cstdint>

#include "game/locations/panel_item_row.h"

// Shows the item in its slot again, restores the normal cursor and leaves
// nothing held.
void put_item_back(const PanelItem& item);

// Game functions (arguments and results as the guest sees them); UI handlers
// whose entry's caller value is the slot number 0 to 5.

// Button actions, their arguments not read: the window moves by one item
// with the interface sound when there is room. The event is consumed.
std::int32_t item_row_scroll_back(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t item_row_scroll_forward(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t event);
// Draw handler: places and shows the slot's item over the slot's picture,
// hides the items outside the window, and enables or disables the two
// buttons by the window. The event goes on.
std::int32_t draw_item_slot(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Press and release handler: a press acts on the slot's item with the panel
// mode, takes it as the held item or puts the held item back; a release on
// the held item uses it at the pointer. Ignored (-1) while the player
// character is missing or unable to act, else consumed.
std::int32_t item_slot_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
