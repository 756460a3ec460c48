// The map viewer's angle operations on 14-bit angles (16384 units to a turn,
// 4096 to a right angle): sine and cosine from the quarter-wave cosine table
// of the game's data, the rotation matrix of three angles, a row vector times
// a matrix, the integer arc tangent of a ratio, the full-turn angle of an
// integer vector and the vector of a length and two angles.
//
// Products and sums run in the x87's extended precision; a float written to
// guest memory is rounded once, where it is written.
#pragma once

#include <cstdint>

// The 4097 32-bit floats of the game's data: entry k holds the cosine of
// k/16384 of a turn (entry 0 is 1, entry 4096 is 0).
inline constexpr std::uint32_t kQuarterCosineTable = 0x55C4F4;

// Writes the sine and the cosine of (angle AND 0x3FFF) as 32-bit floats.
void angle_sin_cos(std::uint32_t sine_out, std::uint32_t cosine_out, std::uint32_t angle);

// Writes the `Matrix3` that turns a row vector about z by a3, then about x by
// a2, then about y by a1 (the low 16 bits of each angle count); answers
// `out`.
std::uint32_t map_matrix_from_angles(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                     std::uint32_t out);

// out = in x matrix; `in` is read again for each component, so the two
// vectors must differ.
void map_transform_vector(std::uint32_t out, std::uint32_t in, std::uint32_t matrix);

// The angle (0 to 4096) whose tangent is a/b, for a and b not negative; a
// zero divisor is the machine's divide error.
std::int32_t angle_ratio_atan(std::int32_t a, std::int32_t b);

// The angle (0 to 16383) of the vector with b along angle 0 and a along
// angle 4096.
std::int32_t angle_of_vector(std::int32_t a, std::int32_t b);

// Writes the vector of the signed 16-bit length at the azimuth and the
// elevation (low 16 bits of each): z, then x, then y.
void vector_from_angles(std::uint32_t out, std::uint32_t length, std::uint32_t azimuth,
                        std::uint32_t elevation);
