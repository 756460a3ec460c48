// Places marked by the player's sensors, and the words of a 512-entry table
// handed out in turn.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// With a sensor percentage above 34, marks every place of top entry
// `entry` sighted.
void mark_entry_places_scanned(std::int32_t entry);
// With a sensor percentage above 34, marks `place` scanned and surveyed;
// place -1 is none.
void mark_place_scanned(std::int32_t place);
// Word `index` of the table; index -1 takes the next word in turn.
std::uint32_t ring_table_word(std::int32_t index);
