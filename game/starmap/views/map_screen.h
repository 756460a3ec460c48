// The map area of the world screen: title, place name and view angles, and
// below them the view of the chosen map kind.
#pragma once

// Game function: redraws the map area (x 10..387, y 19..341), the title strip
// above it and the angle numbers below it.
void world_draw_map_screen();
