// Game functions that place the camera: its orientation and its position.
// Callers either set the position and the angles, or set the position, write
// a camera-type matrix through `get_camera` and store the matrix's angles.
#pragma once

#include <cstdint>

// The guest address of the `Camera`.
std::uint32_t get_camera();
// Stores the three angles masked to 14 bits; the matrix is not touched.
void store_camera_angles(std::int32_t h, std::int32_t p, std::int32_t r);
// The same stores, then the camera matrix from the unmasked angles
// (`inverse_matrix_from_angles`).
void set_camera_angles(std::int32_t h, std::int32_t p, std::int32_t r);
// The position in world axes (x, y, z), stored in engine axes (x, -z, y).
void get_camera_position(std::uint32_t out);
void set_camera_position(std::uint32_t in);
