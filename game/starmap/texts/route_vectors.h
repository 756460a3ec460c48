// Double-precision vectors of the world's route test (three doubles x, y, z
// at +0, +8, +16 of guest memory) and small integer steps of positions.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them; doubles
// come back in edx:eax, the low half answered in eax).

// a.x b.x + a.y b.y + a.z b.z in extended precision, rounded once.
std::uint32_t vec3d_dot(std::uint32_t a, std::uint32_t b);
void vec3d_sub(std::uint32_t a, std::uint32_t b, std::uint32_t out);
// The unit vector from `from` to `to` into `out`, answering the distance;
// a distance below the shortest one leaves `out` the plain difference and
// answers 0.0.
std::uint32_t vec3d_direction(std::uint32_t from, std::uint32_t to, std::uint32_t out);
// The distance of `q` from the line through `p1` and `p2`; `foot` is the
// nearest point of the line, `along` its signed distance from `p1` toward
// `p2`.
std::uint32_t point_line_distance(std::uint32_t p1, std::uint32_t p2, std::uint32_t q,
                                  std::uint32_t foot, std::uint32_t along);
// Limit 0 clears the value; a positive limit caps it, a negative one is a
// floor.
void clip_to_signed_limit(std::uint32_t value, std::int32_t limit);
// Per axis 0, -step or step as the second position lies level, below or
// above the first.
void vec3_step_toward(std::uint32_t dx, std::uint32_t dy, std::uint32_t dz, std::int32_t step,
                      std::int32_t x1, std::int32_t y1, std::int32_t z1, std::int32_t x2,
                      std::int32_t y2, std::int32_t z2);

// A double vector in guest memory.
inline constexpr std::uint32_t kVec3dBytes = 24;
struct Vec3d {
  double x, y, z;
};
Vec3d read_vec3d(std::uint32_t address);
void write_vec3d(std::uint32_t address, const Vec3d& v);
