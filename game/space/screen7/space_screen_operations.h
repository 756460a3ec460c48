// Four small operations of the space screens: the ship under a point of the
// scanner, the cue of the selected ship, the status line and the dump of the
// player's system values.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The first ship of the list whose scanner mark lies within 7 pixels of the
// point's x (+12) and y (+16) on both axes; -1 for none.
std::int32_t scanner_ship_at_point(std::uint32_t point);
// The sound of the selected ship's kind, then the panels unlocked.
void space_selected_ship_cue();
// The text in the status line; a null text leaves it as it is.
void space_draw_status_line(std::uint32_t text);
// Writes the current value of each of the player's systems, 32 bits in
// system order, to the file of profile `profile`. A file of that name that
// this run did not write stays as it is: the monitor says the file could
// not be written.
void debug_dump_player_systems(std::int32_t profile);
