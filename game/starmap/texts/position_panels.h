// The strip below the world map: the map cursor and the ship's position as
// three numbers each, as cells of the grid on the grid map and as positions
// inside a cell in the other map kinds; and the name of a place.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

void world_draw_cursor_panel();
void world_draw_position_panel();
// Writes the name of the place that the `PlaceRef` at `reference` names into
// `text`, or the default name when it names none (a reference outside the
// loaded tables names none).
void world_place_name(std::uint32_t reference, std::uint32_t text);
