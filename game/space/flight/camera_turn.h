// The space camera's turn since the previous frame, as three 14-bit angles
// that the backdrop of the space view moves by.
#pragma once

#include <cstdint>

// Writes the turn from the orientation of the `SpaceCamera` copy at
// `previous` to the current camera's into the current camera's turn angles.
void camera_turn_update(std::uint32_t previous);
// Three 14-bit angles of the `Matrix3` at `matrix`, from how it turns the
// game's two reference vectors; the matrix is overwritten on the way.
void matrix_to_view_angles(std::uint32_t out1, std::uint32_t out2, std::uint32_t out3,
                           std::uint32_t matrix);
