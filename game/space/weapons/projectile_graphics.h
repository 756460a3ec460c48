// A ship's projectile graphics: the 3D object of the projectile model, the
// sprite file and the running sprite instance that every shot of the ship
// is drawn with.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Makes the graphics of the new `ship` from the projectile model and the
// sprite file `name`; a load that fails ends the game.
void ship_create_projectile_graphics(std::uint32_t ship, std::uint32_t name);
// Ends the ship's shots in flight, then frees its graphics, giving the
// shared model back to the cache unless `keep` is set, and clears the three
// pointers.
void ship_free_projectile_graphics(std::uint32_t ship, std::int32_t keep);
