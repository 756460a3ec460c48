// Entering a location: its scene list and resources replace those of the
// location before, without building a scene; and the scene list of
// location 0 with the objects that exist in every location, loaded once at
// start-up.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Makes `location` the loaded one (0 leaves every location); a location that
// is loaded already is kept with its resources unless `force` is set. 1 in
// al.
std::uint8_t location_enter(std::int32_t location, std::uint8_t force);
// Loads location 0's scene list once and fills the location record's lists
// of the global objects (scene 0) and of scene 112's objects.
void global_objects_load();

// Native helpers of the object world.

// Releases the resource that the location record's field `field` (the spot
// table, the text block or the walk areas) holds, and clears the field;
// nothing when it holds none.
void release_location_resource(std::uint32_t field);
