// The player character: the crew member through which the location screen
// acts. Its choice among the placed objects, the portrait on the panel with
// the gauge of its condition, and the small entry points on top: setting it
// by id, reading it, and the panel's handler that moves on to the next
// character able to act.
#pragma once

#include <cstdint>

// The argument of `refresh_location_objects`: keep the player character, or
// move on to the next character able to act.
inline constexpr std::int32_t kKeepPlayerCharacter = 0;
inline constexpr std::int32_t kNextAbleCharacter = 1;

// Game functions (arguments and results as the guest sees them).
// Re-reads the player character (an id that does not resolve ends the game)
// and, when `advance` is non-zero or it is not among the placed objects,
// moves on round the placed list to the next character able to act; back at
// its start the start's character is taken, and with no character at all the
// player character stays. Then makes the portrait anew and draws the gauge
// when the panel is loaded. With no objects in the location nothing happens.
void refresh_location_objects(std::int32_t advance);
// Stores `character` as the player character and refreshes without moving on.
void set_player_character(std::int32_t character);
std::int32_t get_player_character();
// UI handler of the panel; its arguments are not read. The event is consumed.
std::int32_t next_player_character(std::uint32_t control, std::uint32_t entry,
                                   std::uint32_t event);
