// Two small helpers of the space effects and weapons: moving an effect
// object by its velocity, and the angles of the direction between two
// points.
#pragma once

#include <cstdint>

// Adds the velocity of the `SpacePictureObject` to its position once (the
// frame time does not enter) and places its 3D object there in view axes.
void effect_object_move(std::uint32_t object);
// out (two i32) = the heading and the elevation of the direction from B to
// A, each masked to 14 bits.
void angles_toward_point(std::uint32_t out, float ax, float ay, float az, float bx, float by,
                         float bz);
