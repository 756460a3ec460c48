// The single camera of the 3D engine and the geometry of the view it draws
// into.
//
// Screen coordinates are columns and rows of the `RenderWindow`; buffer
// coordinates are those of the drawing buffer, which is the window itself at
// detail level 0 and a half-size area at the view's top-left at the others.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// `Camera`: one record; `get_camera` hands out its address.
class Camera : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // Camera-type matrix: columns right, down, forward.
  constexpr Matrix3 matrix() const { return record<Matrix3>(0x00); }

  // Derived by `compute_viewport`.
  constexpr GuestField<std::int32_t> buffer_pixel_count() const { return i32(0x30); }
  constexpr GuestField<std::int32_t> buffer_centre_row() const { return i32(0x34); }
  constexpr GuestField<std::int32_t> buffer_centre_column() const { return i32(0x38); }
  // Depth entries from one depth row to the next (the buffer width).
  constexpr GuestField<std::int32_t> depth_pitch() const { return i32(0x40); }
  // Byte offset of the view's top-left pixel from the window's first pixel
  // (0 at detail level 0).
  constexpr GuestField<std::int32_t> view_offset() const { return i32(0x44); }
  // Bounds in the buffer; bottom and right are exclusive.
  constexpr GuestField<std::int32_t> bottom_bound() const { return i32(0x48); }
  constexpr GuestField<std::int32_t> right_bound() const { return i32(0x4C); }
  constexpr GuestField<std::int32_t> left_bound() const { return i32(0x68); }
  constexpr GuestField<std::int32_t> top_bound() const { return i32(0x84); }
  constexpr GuestField<std::int32_t> buffer_height() const { return i32(0x54); }
  constexpr GuestField<std::int32_t> buffer_width() const { return i32(0x58); }
  constexpr GuestField<std::int32_t> buffer_pixel_count_copy() const { return i32(0x5C); }
  // Bytes from one row of the drawing target to the next.
  constexpr GuestField<std::int32_t> line_pitch() const { return i32(0x80); }

  // Derived by `compute_projection`: the field of view (the full horizontal
  // angle in angle units), and three values scaled by constants of the data.
  constexpr GuestField<std::int32_t> field_of_view() const { return i32(0x60); }
  constexpr GuestField<std::int32_t> field_of_view_scale() const { return i32(0x3C); }
  constexpr GuestField<std::int32_t> double_field_of_view_scale() const { return i32(0x6C); }
  constexpr GuestField<std::int32_t> vertical_scale() const { return i32(0x70); }

  // The view rectangle on the screen (inclusive) and its centre, set by the
  // view-rectangle setters; `compute_viewport` rounds the last column and row.
  constexpr GuestField<std::int32_t> first_column() const { return i32(0x7C); }
  constexpr GuestField<std::int32_t> last_column() const { return i32(0x78); }
  constexpr GuestField<std::int32_t> first_row() const { return i32(0x74); }
  constexpr GuestField<std::int32_t> last_row() const { return i32(0x64); }
  constexpr GuestField<std::int32_t> screen_centre_column() const { return i32(0x8C); }
  constexpr GuestField<std::int32_t> screen_centre_row() const { return i32(0x50); }

  // Angles stored masked to 14 bits; they do not drive the matrix.
  constexpr GuestField<std::int32_t> heading() const { return i32(0x88); }
  constexpr GuestField<std::int32_t> roll() const { return i32(0x90); }
  constexpr GuestField<std::int32_t> pitch() const { return i32(0x94); }
  // Position in engine axes.
  constexpr Vec3f position() const { return record<Vec3f>(0x98); }

 private:
  constexpr GuestField<std::int32_t> i32(std::uint32_t offset) const {
    return field<std::int32_t>(offset);
  }
};

inline constexpr Camera kCamera{0x611E94};

// `ProjectionPlanes`: six doubles just below the camera record, written by
// `compute_projection`. F is its focal length in buffer pixels; the slopes
// use F for both axes.
struct ProjectionPlanes {
  // (right + 1 - cx) / F and (left - cx) / F.
  static constexpr GuestField<double> right_slope{0x611E64};
  static constexpr GuestField<double> left_slope{0x611E6C};
  // Pixels per unit of x/z and of y/z.
  static constexpr GuestField<double> horizontal_scale{0x611E74};
  static constexpr GuestField<double> vertical_scale{0x611E7C};
  // (top - cy) / F and (bottom + 1 - cy) / F.
  static constexpr GuestField<double> top_slope{0x611E84};
  static constexpr GuestField<double> bottom_slope{0x611E8C};
};

// Detail level: 0 draws at full resolution into the window; any other level
// draws a half-size buffer, doubled to 2 x 2 window pixels at level 1.
inline constexpr GuestField<std::int32_t> kDetailLevel{0x56CAD0};
inline constexpr std::int32_t kFullDetail = 0;
inline constexpr std::int32_t kDoubledPixelDetail = 1;
