// The panel on the right of the world screen that describes the current
// place: a title and up to twenty lines of its description, built by the
// text builder of its kind and freed again once drawn; and the description
// of a moving object, where it is and where it is going.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Draws the panel unless another panel is open over it. A place of an
// object that does not resolve ends the game.
void world_draw_place_panel();
// The wrapped lines (font value `font`, `width` pixels) of the text that
// describes the moving object at `object`: its name and cell, and the place
// or cell its move ends at. An object without a running move ends the game.
std::uint32_t object_travel_text(std::uint32_t object, std::uint32_t font, std::uint32_t width);
