// The party screen's moves of objects between its lists: items between the
// item pool and the chosen list, walkers between the walker pool and the four
// slots, and the strip of eight cells that shows the chosen items. The
// indexes are trusted: callers pass an index below the list's count, a free
// slot to place into and an occupied or leaving slot to empty.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them). `quiet` 0
// notes that the player moved one of the two watched items.
void mode1_choose_item(std::int32_t n, std::uint32_t quiet);
void mode1_unchoose_item(std::int32_t n, std::uint32_t quiet);
// The first entry with the object id moves quietly; 1, or 0 when no entry has
// the id.
std::uint32_t mode1_choose_item_by_id(std::int32_t id);
std::uint32_t mode1_unchoose_item_by_id(std::int32_t id);
// Places walker pool entry n in slot s, with a standing sprite unless the
// location is one that is not shown.
void mode1_place_walker(std::int32_t n, std::int32_t s);
// Returns the slot's walker (standing or leaving) to the end of the pool.
void mode1_remove_walker(std::int32_t s);
void mode1_draw_chosen_items();
