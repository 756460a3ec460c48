/*
 * Reads and writes 16-bit words in guest memory: the two coordinates of a point or sprite and a
 * bundle's count. The caller supplies each address, which must be valid, as none is tested for 0.
 * The point and bundle getters share word_under_argument, while the sprite getters return the
 * whole sign-extended value.
 */
#include "game/interface/points.h"

#include "game/records/sprite_record.h"
#include "game/resources/resource_bundles.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A 16-bit answer in ax under the high half of the routine's argument.
std::uint32_t word_under_argument(std::uint32_t argument, std::int16_t value) {
  // The cast to 16 bits keeps a negative value from spilling into the high half: argument
  // 0x00581234 with -1 gives 0x0058FFFF.
  return (argument & 0xFFFF0000u) | static_cast<std::uint16_t>(value);
}

}  // namespace

std::uint32_t point_clear(std::uint32_t point) {
  const Point2D p(point);
  p.x().set(0);
  p.y().set(0);
  return point;
}

std::uint32_t point_destroy(std::uint32_t point, std::uint32_t) { return point; }

std::uint32_t point_assign(std::uint32_t destination, std::uint32_t source) {
  const Point2D to(destination), from(source);
  to.x().set(from.x().get());
  to.y().set(from.y().get());
  return destination;
}

void point_set_x(std::uint32_t point, std::uint32_t x) {
  // Only the low 16 bits are stored: 0x1FFFF becomes -1.
  Point2D(point).x().set(static_cast<std::int16_t>(x));
}

void point_set_y(std::uint32_t point, std::uint32_t y) {
  Point2D(point).y().set(static_cast<std::int16_t>(y));
}

std::uint32_t point_get_x(std::uint32_t point) {
  return word_under_argument(point, Point2D(point).x().get());
}

std::uint32_t point_get_y(std::uint32_t point) {
  return word_under_argument(point, Point2D(point).y().get());
}

std::int32_t sprite_get_x(std::uint32_t sprite) { return Sprite(sprite).x().get(); }

std::int32_t sprite_get_y(std::uint32_t sprite) { return Sprite(sprite).y().get(); }

std::uint32_t indexed_resource_count(std::uint32_t bundle) {
  return word_under_argument(bundle, static_cast<std::int16_t>(rd16(bundle + kBundleCount)));
}
