// The player character's small entry points: setting it by id, reading it,
// and the panel's handler that moves on to the next character able to act.
// Each goes through the refresh of the location's objects for the choice
// and the portrait.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// Stores `character` as the player character and refreshes without moving on.
void set_player_character(std::int32_t character);
std::int32_t get_player_character();
// UI handler of the panel; its arguments are not read. The event is consumed.
std::int32_t next_player_character(std::uint32_t control, std::uint32_t entry,
                                   std::uint32_t event);
