// Nearest-colour remapping of pictures onto the game palette: each source
// colour goes to the game-palette entry at the smallest sum of component
// differences, the lowest index on ties.
#pragma once

#include <cstdint>

// Game functions (arguments as the guest sees them).
// Rewrites the view's surface pixels through the map of its 128 colours.
void planet_remap_surface(std::uint32_t view);
// Rewrites a picture's pixels through the map of `count` colours of the
// table, which stand for picture colours first .. first + count - 1; colour
// 13 and every colour outside that range keep their index.
void remap_picture_to_palette(std::uint32_t picture, std::uint32_t rgb, std::int32_t count,
                              std::int32_t first);
