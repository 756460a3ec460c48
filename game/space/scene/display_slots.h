// The display list of view 4 of the mode-7 screen: groups and their entries
// that the player's ship AI program adds and removes, shown on seven lines
// (slot buttons 30 to 36 of the view-4 panel) from the scroll position on.
// A group's entries are listed after it while it is open. The list does not
// own what its lines show: the sources belong to the AI program.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// A new entry in the current group; without a current group, or when no
// slot can be had, a debug line and nothing added.
void display_slot_add(std::uint32_t key);
// Removes the first entry showing `key`, groups and entries in order.
void display_slot_remove(std::uint32_t key);
// A new closed group at the end, made current; nothing added when no slot
// can be had.
void display_slot_add_group(std::uint32_t key);
// Removes the first group whose source has `id`, freeing its entries (not
// their sources); the current group, when removed, becomes the last group
// left.
void display_slot_remove_group(std::int32_t id);
// Open and close the group showing the key of `slot`; closing scrolls to the
// first line. Without such a group nothing changes.
void display_slot_mark(std::uint32_t slot);
void display_slot_unmark(std::uint32_t slot);
// The lines shown, rebuilt from the groups, then the lines filled.
void display_slots_rebuild();
// Fills the seven lines from the scroll position on, and draws them while
// view 4 of the mode-7 screen is shown, a line that is on last.
void display_slots_fill();
// Frees every group and entry and empties the lines; the control lock stays.
void display_slots_clear();
// The first group, or entry over all groups, showing `key`, and the first
// group whose source has `id`; 0 for none.
std::uint32_t display_slot_find_group(std::uint32_t key);
std::uint32_t display_slot_find_group_by_id(std::int32_t id);
std::uint32_t display_slot_find_entry(std::uint32_t key);
