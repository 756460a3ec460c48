// The ship list of one visit of the space screens and the list of the space
// location's scenes: both made when the screens are set up and freed when
// they are torn down.
#pragma once

// Game functions (arguments and results as the guest sees them).

// A new, zeroed `ShipList` (the old block, if any, is freed; the ships it
// named are not) with no special index, and the space location's scene list
// loaded anew (the old one freed record by record). A list that cannot be
// had, or a space location without scenes, ends the game.
void space_location_setup();
// Frees the scene list and the ship list and clears the extra-ship letter,
// only when both exist.
void space_location_free();
// Debug lines: a heading with the count, then one line per ship with its
// slot, kind and the kind's base name; nothing without a ship list.
void space_debug_list_ships();
