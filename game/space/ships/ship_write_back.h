// Two operations on the ships of the space scene: writing each ship back
// into the world object it was made from, and resizing a model in place.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// For every ship of the list with a world object: the object is marked
// present in space unless the ship was removed, takes the ship's position
// in its own unit and is marked changed.
void space_store_ships_to_objects();
// Multiplies every vertex coordinate of the model that the object's first
// level of detail names by `scale`; every user of the model sees the new
// size. Negative counts are taken as 0.
void space_scale_model_vertices(std::uint32_t object, float scale);
