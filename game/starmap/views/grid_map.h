// The grid map: the whole world of 8 x 8 x 8 cells through the small map
// viewer, either as the map items of the grid map's list or as the wire scene
// around the cursor cell.
#pragma once

// Game functions.
// By the map flags: the item-list map (grid box, the items as dots, rings,
// plus marks and object pictures, the cell cube and the route) or the scene.
void world_draw_grid_map();
// The wire scene with the cursor cell, the cell cube and a line from the
// ship to the cursor point.
void world_draw_grid_scene();
