/*
 * Turns a view rectangle, a detail level and a field of view into the camera's buffer layout and
 * the projection's scales and slopes. The setters store their input in the camera record or the
 * detail level and then run the two compute steps through `game_call`. The steps pass values to
 * each other only through that guest state: `compute_viewport` rounds the rectangle and writes the
 * bounds and buffer centre, which `compute_projection` reads back. The viewport step therefore has
 * to run first whenever both are needed.
 */
#include "game/render3d/viewport.h"

#include <algorithm>
#include <cmath>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/records/render_window.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// f64 constants of the data that scale the camera's vertical scale (the
// first) and its field-of-view scale (the other two).
constexpr GuestField<double> kProjectionConstant1{0x501D20};
constexpr GuestField<double> kProjectionConstant2{0x501D28};
constexpr GuestField<double> kProjectionConstant3{0x501D30};

// Both units must be powers of two, because `rounded_extent` rounds with a bit mask.
constexpr std::int32_t kWidthUnit = 16;
constexpr std::int32_t kHeightUnit = 4;

// The window's size and pitch as the game's 32-bit arithmetic takes them.
std::int32_t window_width() { return static_cast<std::int32_t>(kRenderWindow.width().get()); }
std::int32_t window_height() { return static_cast<std::int32_t>(kRenderWindow.height().get()); }
std::int32_t window_pitch() { return static_cast<std::int32_t>(kRenderWindow.pitch().get()); }

// A column or row brought inside a window of `extent` columns or rows (onto
// 0 when the window is empty), so that no view reaches outside the window.
std::int32_t inside_window(std::int32_t value, std::int32_t extent) {
  // The outer max keeps the upper limit at 0 or above, since `std::clamp` is undefined when its
  // limits are reversed. With an extent of 640, a value of 640 becomes 639.
  return std::clamp(value, 0, std::max(wrapping_sub(extent, 1), 0));
}

// The product is formed in extended precision, so the fraction is lost only in the final
// truncation: 0.5 of 641 is 320.5 and gives 320.
std::int32_t fraction_of(float fraction, std::int32_t extent) {
  return x87_truncate<std::int32_t>(static_cast<long double>(fraction) * extent);
}

// A view in window pixels: x2 and y2 are the last column and row, inclusive, and cx and cy are the
// centre.
struct ViewRect {
  std::int32_t x1, y1, x2, y2, cx, cy;
};

void store_view_rect(const ViewRect& view) {
  kCamera.first_column().set(view.x1);
  kCamera.last_column().set(view.x2);
  kCamera.first_row().set(view.y1);
  kCamera.last_row().set(view.y2);
  kCamera.screen_centre_column().set(view.cx);
  kCamera.screen_centre_row().set(view.cy);
}

// The number of columns or rows from first to last, rounded down to a
// multiple of `unit`; fewer than `unit` of them, or a reversed pair, give 0.
std::int32_t rounded_extent(std::int32_t first, std::int32_t last, std::int32_t unit) {
  // Taken in 64 bits because the difference of two 32-bit values, plus one, can overflow 32 bits.
  const std::int64_t extent = std::int64_t{last} - first + 1;
  // Negating a power of two gives a mask that clears the bits below it: 630 columns with a unit of
  // 16 become 624.
  return extent < unit ? 0 : low_word(extent & -std::int64_t{unit});
}

// The drawing buffer of a view: its bounds (right and bottom exclusive) and
// centre in buffer coordinates, its size, and where it lies on the window.
struct BufferLayout {
  std::int32_t left, top, right, bottom;
  std::int32_t centre_column, centre_row;
  std::int32_t width, height;
  std::int32_t line_pitch, view_offset;
};

void store_buffer_layout(const BufferLayout& buffer) {
  kCamera.left_bound().set(buffer.left);
  kCamera.top_bound().set(buffer.top);
  kCamera.right_bound().set(buffer.right);
  kCamera.bottom_bound().set(buffer.bottom);
  kCamera.buffer_centre_column().set(buffer.centre_column);
  kCamera.buffer_centre_row().set(buffer.centre_row);
  kCamera.buffer_width().set(buffer.width);
  kCamera.buffer_height().set(buffer.height);
  // Rows of the depth buffer are as long as those of the drawing buffer, so both fields take the
  // same width.
  kCamera.depth_pitch().set(buffer.width);
  kCamera.buffer_pixel_count().set(wrapping_mul(buffer.width, buffer.height));
  kCamera.buffer_pixel_count_copy().set(wrapping_mul(buffer.width, buffer.height));
  kCamera.line_pitch().set(buffer.line_pitch);
  kCamera.view_offset().set(buffer.view_offset);
}

}  // namespace

void set_view_rect_relative(float x1f, float y1f, float x2f, float y2f, float cxf, float cyf,
                            std::int32_t fov) {
  const std::int32_t w = window_width();
  const std::int32_t h = window_height();
  // The right and bottom fractions name exclusive edges, hence the 1 taken off: 1.0 of 640 columns
  // gives 640, stored as last column 639. The corners are not sorted here, so a reversed pair
  // reaches `compute_viewport` as an empty extent. The centre is not clamped and may lie outside
  // the window.
  store_view_rect({inside_window(fraction_of(x1f, w), w), inside_window(fraction_of(y1f, h), h),
                   inside_window(wrapping_sub(fraction_of(x2f, w), 1), w),
                   inside_window(wrapping_sub(fraction_of(y2f, h), 1), h), fraction_of(cxf, w),
                   fraction_of(cyf, h)});
  game_call<GameFn::compute_viewport>();
  game_call<GameFn::compute_projection>(fov);
}

void set_view_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t cx, std::int32_t cy) {
  const std::int32_t w = window_width();
  const std::int32_t h = window_height();
  const std::int32_t left = inside_window(x1, w), right = inside_window(x2, w);
  const std::int32_t top = inside_window(y1, h), bottom = inside_window(y2, h);
  // Sorting lets the caller name any two opposite corners.
  store_view_rect({std::min(left, right), std::min(top, bottom), std::max(left, right),
                   std::max(top, bottom), cx, cy});
  game_call<GameFn::compute_viewport>();
}

void set_render_detail(std::int32_t level) {
  kDetailLevel.set(level);
  game_call<GameFn::compute_viewport>();
  // A new level can change the buffer's bounds and centre, so the scales and slopes are derived
  // again from the stored angle.
  game_call<GameFn::compute_projection>(kCamera.field_of_view().get());
}

void compute_viewport() {
  const std::int32_t x1 = kCamera.first_column().get();
  const std::int32_t y1 = kCamera.first_row().get();
  const std::int32_t width = rounded_extent(x1, kCamera.last_column().get(), kWidthUnit);
  const std::int32_t height = rounded_extent(y1, kCamera.last_row().get(), kHeightUnit);
  const std::int32_t x2 = wrapping_sub(wrapping_add(x1, width), 1);
  const std::int32_t y2 = wrapping_sub(wrapping_add(y1, height), 1);
  // The rounded edges replace the stored ones: first column 0 and width 624 give last column 623.
  // A second run finds an exact multiple and leaves them as they are.
  kCamera.last_column().set(x2);
  kCamera.last_row().set(y2);

  const std::int32_t level = kDetailLevel.get();
  const std::int32_t pitch = window_pitch();
  // At full detail the buffer is the whole window, so buffer and window coordinates coincide and
  // the offset is 0.
  if (level == kFullDetail) {
    store_buffer_layout({.left = x1,
                         .top = y1,
                         .right = wrapping_add(x2, 1),
                         .bottom = wrapping_add(y2, 1),
                         .centre_column = kCamera.screen_centre_column().get(),
                         .centre_row = kCamera.screen_centre_row().get(),
                         .width = window_width(),
                         .height = window_height(),
                         .line_pitch = pitch,
                         .view_offset = 0});
    return;
  }
  const std::int32_t bytes_per_pixel =
      static_cast<std::int32_t>(kRenderWindow.bytes_per_pixel().get());
  // At the other levels the buffer holds only the view at half size, with its origin at the view's
  // first pixel, so the centre is made relative to that corner before halving. Halving loses
  // nothing of the size, as 16 and 4 are even: 624 columns become 312. The offset leads in bytes
  // from the window's first pixel to the view's, and the doubled pitch makes successive buffer
  // rows land on every other window line.
  store_buffer_layout(
      {.left = 0,
       .top = 0,
       .right = width >> 1,
       .bottom = height >> 1,
       .centre_column = wrapping_sub(kCamera.screen_centre_column().get(), x1) >> 1,
       .centre_row = wrapping_sub(kCamera.screen_centre_row().get(), y1) >> 1,
       .width = width >> 1,
       .height = height >> 1,
       .line_pitch = level == kDoubledPixelDetail ? wrapping_mul(2, pitch) : pitch,
       .view_offset = wrapping_add(wrapping_mul(y1, pitch), wrapping_mul(x1, bytes_per_pixel))});
}

void compute_projection(std::int32_t fov) {
  kCamera.field_of_view().set(fov);
  const std::int32_t left = kCamera.left_bound().get();
  const std::int32_t right = kCamera.right_bound().get();
  // For the even widths that `compute_viewport` leaves, the added 1 vanishes in the shift: bounds
  // 0 and 312 give 313 >> 1 = 156.
  const std::int32_t half = wrapping_sub(wrapping_add(right, 1), left) >> 1;
  const long double half_angle =
      float_from_result(game_call<GameFn::angle_to_radians>(fov >> 1));
  const long double t = std::tan(half_angle);
  // The distance at which half the view's width spans half the angle; a tangent of 1 with a half
  // width of 156 gives 156.
  const long double focal = half / t;

  const long double aspect = kRenderWindow.aspect().get();
  long double fx = focal;
  long double fy = focal;
  // Only one axis is stretched, and the other keeps the plain focal length. With a focal length of
  // 156, an aspect of 2 gives fx = 312, and an aspect of 0.5 gives fy = 312.
  if (aspect > 1.0L) fx = aspect * focal;
  else if (aspect < 1.0L) fy = focal / aspect;
  ProjectionPlanes::horizontal_scale.set(static_cast<double>(fx));
  ProjectionPlanes::vertical_scale.set(static_cast<double>(fy));

  // Read back so that the integer scales come from the value as rounded to a double, not from the
  // extended one.
  const long double stored_fy = ProjectionPlanes::vertical_scale.get();
  kCamera.vertical_scale().set(
      x87_truncate<std::int32_t>(stored_fy * kProjectionConstant1.get()));
  // The division by fov is done in floating point, and only the final result is truncated. When
  // aspect is 1 or more, stored_fy times t is about the half width, so this scale then follows
  // half / fov.
  const std::int32_t fov_scale = x87_truncate<std::int32_t>(
      stored_fy * kProjectionConstant2.get() * t / fov * kProjectionConstant3.get());
  kCamera.field_of_view_scale().set(fov_scale);
  kCamera.double_field_of_view_scale().set(wrapping_mul(2, fov_scale));

  // The slopes use the unstretched focal length, so aspect does not affect them.
  const long double r = 1.0L / focal;
  const std::int32_t cx = kCamera.buffer_centre_column().get();
  const std::int32_t cy = kCamera.buffer_centre_row().get();
  const auto slope = [r](std::int32_t difference) {
    return static_cast<double>(static_cast<long double>(difference) * r);
  };
  // Each slope is an edge's distance from the buffer centre over the focal length, negative for an
  // edge left of or above it: left 0, centre 156 and focal length 156 give -1.
  ProjectionPlanes::left_slope.set(slope(wrapping_sub(left, cx)));
  ProjectionPlanes::right_slope.set(slope(wrapping_sub(wrapping_add(right, 1), cx)));
  ProjectionPlanes::top_slope.set(slope(wrapping_sub(kCamera.top_bound().get(), cy)));
  ProjectionPlanes::bottom_slope.set(
      slope(wrapping_sub(wrapping_add(kCamera.bottom_bound().get(), 1), cy)));
}
