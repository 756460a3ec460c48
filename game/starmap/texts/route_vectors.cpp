/*
 * Computes dot products, differences, unit directions and point-to-line distances on vectors of
 * three doubles in guest memory, and adds two integer helpers for clipping a value and choosing a
 * step per axis. The vector functions take guest addresses and reach each other through game
 * calls, so point_line_distance builds on the direction, difference and dot product functions.
 * Sums and products are formed in long double and rounded to double at the points written out
 * here; moving a cast can change the last bits of a result.
 */
#include "game/starmap/texts/route_vectors.h"

#include "game/binding/double_result.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The shortest route that `vec3d_direction` normalises.
constexpr std::uint32_t kShortestRoute = 0x4F64D0;

double dot(std::uint32_t a, std::uint32_t b) {
  return game_call_edx_eax_double<GameFn::vec3d_dot>(a, b);
}

// a - b as the x87 forms it, in extended precision, stored as a double with
// the NaN the x87 picks of the two.
double extended_difference(double a, double b) {
  return with_x87_nan(static_cast<double>(static_cast<long double>(a) - b), a, b);
}

// A negative step reverses the direction. The caller below passes a sign-extended 16-bit step, so
// even -32768 negates to 32768 without wrapping.
std::int32_t step_between(std::int32_t from, std::int32_t to, std::int32_t step) {
  if (from == to) return 0;
  return to < from ? wrapping_neg(step) : step;
}

}  // namespace

Vec3d read_vec3d(std::uint32_t address) {
  return {rdf64(address), rdf64(address + 8), rdf64(address + 16)};
}

void write_vec3d(std::uint32_t address, const Vec3d& v) {
  guest_write(address, v.x);
  guest_write(address + 8, v.y);
  guest_write(address + 16, v.z);
}

std::uint32_t vec3d_dot(std::uint32_t a, std::uint32_t b) {
  const Vec3d u = read_vec3d(a);
  const Vec3d v = read_vec3d(b);
  // The x and y products are added first and z last; another order could round differently.
  const long double sum = static_cast<long double>(u.x) * v.x + static_cast<long double>(u.y) * v.y;
  return edx_eax_result(static_cast<double>(sum + static_cast<long double>(u.z) * v.z));
}

void vec3d_sub(std::uint32_t a, std::uint32_t b, std::uint32_t out) {
  // Both operands are read completely before anything is written, so `out` may be the same address
  // as `a` or `b`.
  const Vec3d u = read_vec3d(a);
  const Vec3d v = read_vec3d(b);
  write_vec3d(out, {extended_difference(u.x, v.x), extended_difference(u.y, v.y),
                    extended_difference(u.z, v.z)});
}

std::uint32_t vec3d_direction(std::uint32_t from, std::uint32_t to, std::uint32_t out) {
  // The operands are swapped against the parameter order, because `to` minus `from` points toward
  // `to`.
  game_call<GameFn::vec3d_sub>(to, from, out);
  const double length = static_cast<double>(game_call_x87<GameFn::sqrt>(dot(out, out)));
  // Stops before the division when the points nearly coincide. An unordered comparison is not
  // `less`, so a NaN length goes on and spreads into the result.
  if (x87_compare(length, rdf64(kShortestRoute)) == X87Order::less) return edx_eax_result(0.0);
  const Vec3d v = read_vec3d(out);
  const long double divisor = length;
  write_vec3d(out, {static_cast<double>(v.x / divisor), static_cast<double>(v.y / divisor),
                    static_cast<double>(v.z / divisor)});
  return edx_eax_result(length);
}

std::uint32_t point_line_distance(std::uint32_t p1, std::uint32_t p2, std::uint32_t q,
                                  std::uint32_t foot, std::uint32_t along) {
  GuestFrame vectors(2 * kVec3dBytes);
  const std::uint32_t direction = vectors.address();
  const std::uint32_t offset = direction + kVec3dBytes;
  game_call_edx_eax_double<GameFn::vec3d_direction>(p1, p2, direction);
  game_call<GameFn::vec3d_sub>(q, p1, offset);
  // The projection of the offset on the direction. With p1 (0,0,0), p2 (10,0,0) and q (3,4,0), t
  // is 3, the foot is (3,0,0), and the distance is the root of 25 - 9, which is 4.
  const double t = dot(direction, offset);
  const Vec3d start = read_vec3d(p1);
  const Vec3d u = read_vec3d(direction);
  const long double lt = t;
  write_vec3d(foot, {static_cast<double>(start.x + lt * u.x), static_cast<double>(start.y + lt * u.y),
                     static_cast<double>(start.z + lt * u.z)});
  guest_write(along, t);
  const auto squared = static_cast<double>(lt * lt);
  double s = static_cast<double>(dot(offset, offset) - static_cast<long double>(squared));
  // For a point on or very near the line, rounding can push the difference slightly below zero;
  // flipping the sign keeps the square root defined.
  if (s < 0) s = -s;
  return edx_eax_result(static_cast<double>(game_call_x87<GameFn::sqrt>(s)));
}

void clip_to_signed_limit(std::uint32_t value, std::int32_t limit) {
  const std::int32_t current = rds32(value);
  // Limit 10 turns 15 into 10 but keeps -3; limit -10 turns -15 into -10 but keeps 3.
  std::int32_t clipped = 0;
  if (limit > 0) clipped = current < limit ? current : limit;
  if (limit < 0) clipped = current > limit ? current : limit;
  wr32(value, static_cast<std::uint32_t>(clipped));
}

void vec3_step_toward(std::uint32_t dx, std::uint32_t dy, std::uint32_t dz, std::int32_t step,
                      std::int32_t x1, std::int32_t y1, std::int32_t z1, std::int32_t x2,
                      std::int32_t y2, std::int32_t z2) {
  // Only the low 16 bits of the step count: 0x10005 acts as 5 and 0xFFFF as -1.
  const std::int32_t signed_step = static_cast<std::int16_t>(step);
  wr32(dx, static_cast<std::uint32_t>(step_between(x1, x2, signed_step)));
  wr32(dy, static_cast<std::uint32_t>(step_between(y1, y2, signed_step)));
  wr32(dz, static_cast<std::uint32_t>(step_between(z1, z2, signed_step)));
}
