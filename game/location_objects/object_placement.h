// Placing the objects of one of the location record's object lists in the
// scene being shown: hidden or shown, with a sprite made when they have
// none, moved to the scene's spots when the player arrives, scaled by their
// walk area, sequenced, layered by their foot point, sometimes sent on a
// short random walk, and stamped with the scene; and taking their sprites
// away again.
#pragma once

#include <cstdint>

// Three signed multipliers of the random walk's step, in the game's data.
inline constexpr std::uint32_t kRandomWalkSteps = 0x5683C8;

// Game functions (arguments and results as the guest sees them).

// Places the objects of `list` (a `ListNode` chain of `ObjectRecord`s, not
// changed): `hide` hides every one, `flag` allows spot placement and random
// walks, and the first spot point is 4 - `start`, modulo 4.
void location_place_object(std::uint32_t list, std::uint8_t hide, std::uint8_t flag,
                           std::int32_t start);
// Deletes the sprites and hotspot controls of the objects of `list`; each is
// left without one, with state -1 and no scene.
void objects_remove_sprites(std::uint32_t list);
