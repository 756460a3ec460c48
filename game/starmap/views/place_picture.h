// The picture panel of a feature of a cell: its picture on a base row in the
// middle of the map area and its name below.
#pragma once

// Game function: shows the feature that the current place names.
void world_draw_place_picture();
