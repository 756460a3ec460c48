// A ship's weapon layout: the two launch points its projectiles start from
// and its beam mounts, each with its offset, its 3D beam object, the ship
// system that powers it and, on the player's ship, its panel gauge; and the
// ship's beam sprite file.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Gives the new `ship` the layout of its kind, chosen through the game's
// table of layouts, and loads the beam sprite file `name`; 1, or 0 (with a
// debug line, nothing changed) for a kind above 9. A mount object, the beam
// model or the sprite file that cannot be had ends the game.
std::uint8_t ship_setup_beam_mounts(std::uint32_t ship, std::uint32_t name);
// Frees the beam sprite file, each mount's sprite instance and 3D object,
// giving the shared beam model back to the cache unless `keep` is set. The
// mount count and the mounts' object pointers keep their values.
void ship_free_beam_mounts(std::uint32_t ship, std::int32_t keep);
