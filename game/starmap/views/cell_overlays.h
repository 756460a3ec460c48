// Overlays of the grid map: the wire cube of the cursor cell with its three
// coordinates, and the route from the ship to the cursor point and, during a
// journey, to the journey's destination.
#pragma once

// Game functions.
void world_draw_cell_cube();
// Advances a journey under way before it draws, so the ship is where it is.
void world_draw_route();
