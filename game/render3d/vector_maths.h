// Game functions of the 3D maths on vectors and matrices (`Vec3f` and
// `Matrix3` records). Lengths are computed in extended precision and handed
// back in eax as the bit pattern of a 32-bit float.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"

// The length of a vector in extended precision, as the functions below
// compute it before any rounding.
long double extended_length(const Vec3fValue& v);

// f32 length of q - p.
std::uint32_t vec3_distance(std::uint32_t p, std::uint32_t q);
// f32 sqrt(x^2 + y^2 + z^2).
std::uint32_t vec3_length(std::uint32_t v);
// out = in / length(in); a vector of length zero is copied unchanged. in and
// out may be the same record.
void vec3_normalize(std::uint32_t in, std::uint32_t out);
// 1 when a.b > 0, 0 when it is exactly zero, -1 when it is below zero; the
// sum is rounded to a double before its sign is taken.
std::int32_t dot_product_sign(std::uint32_t a, std::uint32_t b);
// out = v x m, and out = a x b: the output is written element by element
// while the inputs are still read, so it must not share storage with them.
void transform_vector(std::uint32_t out, std::uint32_t v, std::uint32_t m);
void matrix_product(std::uint32_t out, std::uint32_t a, std::uint32_t b);
