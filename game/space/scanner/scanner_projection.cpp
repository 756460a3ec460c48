/*
 * Turns a world position into scanner pixels and decides whether a mark or a pixel there may be
 * drawn. scanner_project works relative to ScannerState::last_position and the current scale, so
 * results from before a grid drawing or a zoom do not match later ones. Its result says only that
 * the point is inside the cube; callers still have to ask one of the two display tests before
 * drawing there.
 */
#include "game/space/scanner/scanner_projection.h"

#include <cmath>

#include "game/space/scanner/scanner_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The centre of the cube's floor, straight below the player's ship.
constexpr std::int32_t kFloorCentreX = 141;
constexpr std::int32_t kFloorCentreY = 242;

// The display's bounds for marks and pixels.
constexpr std::int64_t kDisplayLeft = 12, kDisplayRight = 307;
constexpr std::int64_t kDisplayTop = 30, kDisplayBottom = 288;

// The comparison is strict and the half range is a whole number: a range of 1001 gives 500, so
// 500.0 is inside and 500.5 outside.
bool outside_half_range(long double half, float component) {
  return half < std::fabs(static_cast<long double>(component));
}

// Truncates toward zero, so 7.9 becomes 7 and -7.9 becomes -7.
std::int32_t pixels(long double units, float divisor) {
  return x87_truncate<std::int32_t>(units / static_cast<long double>(divisor));
}

bool in_display_range(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value >= low && value <= high;
}

}  // namespace

std::optional<ScannerPoint> scanner_project(const Vec3fValue& world) {
  const Vec3fValue player = ScannerState::last_position.get();
  const float dx = x87_float_difference(world[0], player[0]);
  const float dy = x87_float_difference(world[1], player[1]);
  const float dz = x87_float_difference(world[2], player[2]);
  const ScannerScale scale = ScannerState::scale;
  const long double half = scale.range().get() >> 1;
  if (outside_half_range(half, dz) || outside_half_range(half, dx) ||
      outside_half_range(half, dy))
    return std::nullopt;

  // Height counts from the cube's floor, hence half + dz. For a range of 2000 and a height divisor
  // of 10, the player's own position gives up = 100, floor_y = 242 and the point (141, 142).
  const std::int32_t up = pixels(half + dz, scale.height_divisor().get());
  const std::int32_t aside = pixels(dy, scale.depth_across_divisor().get());
  const std::int32_t raised = pixels(dy, scale.depth_up_divisor().get());
  const std::int32_t across = pixels(dx, scale.across_divisor().get());
  // Sums wrap as the game's 32-bit arithmetic: an indefinite quotient lands
  // far off the display.
  const std::int32_t floor_y = low_word(std::int64_t{kFloorCentreY} - raised);
  return ScannerPoint{low_word(std::int64_t{across} + aside + kFloorCentreX),
                      low_word(std::int64_t{floor_y} - up), floor_y};
}

// Requires two half sizes between the point and its foot, so the stalk always runs downward. With
// a half size of 2 and floor_y 242, y = 238 fits and y = 239 does not.
bool scanner_mark_on_display(const ScannerPoint& point, std::int32_t half_size) {
  const std::int64_t height = 2 * std::int64_t{half_size};
  return in_display_range(point.x, kDisplayLeft, kDisplayRight) &&
         in_display_range(point.y, kDisplayTop, kDisplayBottom - height) &&
         in_display_range(point.floor_y, kDisplayTop, kDisplayBottom) && point.y <= point.floor_y - height;
}

bool scanner_pixel_on_display(const ScannerPoint& point, std::int32_t half_size) {
  const std::int64_t height = 2 * std::int64_t{half_size};
  return in_display_range(point.x, kDisplayLeft, kDisplayRight) &&
         in_display_range(point.y, kDisplayTop, kDisplayBottom - height);
}
