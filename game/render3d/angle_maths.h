// Game functions of the 3D maths on angles: sine and cosine from the
// quarter-wave table, directions from angles and angles from directions.
// A 32-bit float result is handed back in eax as its bit pattern; the x87
// stack is left as it was.
#pragma once

#include <cstdint>

// The table entry for the sine or cosine (24 fraction bits).
std::int32_t fixed_sin(std::int32_t angle);
std::int32_t fixed_cos(std::int32_t angle);
// *out_sin and *out_cos = each table entry times the data's entry scale.
void sin_cos_to_float(std::uint32_t out_sin, std::uint32_t out_cos, std::int32_t angle);
// out (`Vec3f`) = length x (sin a cos b, cos a cos b, sin b), world axes.
void angles_to_direction(std::uint32_t out, float length, std::int32_t a, std::int32_t b);
// The same in integers (three i32 at out), each product of 64 bits shifted
// right by 24, which rounds toward minus infinity.
void angles_to_direction_fixed(std::uint32_t out, std::int32_t length, std::int32_t a,
                               std::int32_t b);
// The arc tangent of a/b (a, b >= 0, not both zero) in units, 0 to 4096,
// within about 12 units; 45 degrees is exactly 2048.
std::int32_t atan_octant(float a, float b);
// The angle of the vector (a along the sine side, b along the cosine side),
// measured from +b toward +a, 0 to 16383.
std::int32_t angle_atan2(float a, float b);
// f32 n x the data's factors.
std::uint32_t angle_to_radians(std::int32_t n);
std::uint32_t scale_int_to_float(std::int32_t n);
