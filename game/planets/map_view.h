// The small 3D map viewer: its one view (`MapView`, globals written only by
// `map3d_set_view`), the projections of 3D map points to screen points
// through that view, and the offset of a given length from one map point
// toward another.
//
// A `MapPoint3` is three 32-bit slots x, y, z; the point projections read the
// low 16 bits of each as a signed value, so map coordinates are 16-bit. Screen
// points are `Point2D`s. The loops over points count with a signed 16-bit
// index; they end at the count or where that index would wrap, after 32768
// points, whichever comes first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "game/interface/points.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// The view's globals from guest 0x610780 on: the view matrix, the centre
// (three i32), the screen origin and the scale, the distance term of the
// perspective divide (the world screens pass 1920 for the whole map).
class MapView : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr Matrix3 matrix() const { return record<Matrix3>(0x00); }
  constexpr GuestField<std::int32_t> centre(std::uint32_t axis) const {
    return field<std::int32_t>(0x24 + 4 * axis);
  }
  constexpr Point2D origin() const { return record<Point2D>(0x30); }
  constexpr GuestField<std::int32_t> scale() const { return field<std::int32_t>(0x34); }
};

inline constexpr MapView kMapView{0x610780};

// Floats of the game's data: the perspective constant K and the two factors
// of the offset's corrections.
inline constexpr std::uint32_t kMapPerspectiveConstant = 0x4F623F;
inline constexpr std::uint32_t kMapOffsetFactorZ = 0x4F6243;
inline constexpr std::uint32_t kMapOffsetFactorY = 0x4F6247;

// The message of the failed allocation of `map3d_project_points`.
inline constexpr std::uint32_t kProjectPointsNoMemoryMessage = 0x4F621B;

class MapPoint3 : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> slot(std::uint32_t axis) const {
    return field<std::int32_t>(4 * axis);
  }
};

// Where a loop over `count` points with a signed 16-bit index ends.
constexpr std::int32_t sixteen_bit_loop_end(std::int32_t count) {
  return std::min<std::int32_t>(count, 32768);
}

// Sets the view from two angles in degrees (low 16 bits, signed; turned into
// 14-bit units about the vertical and the horizontal axis), the centre (three
// i32 at `centre`), the screen origin (a `Point2D`) and the scale.
void map3d_set_view(std::uint32_t first_angle, std::uint32_t second_angle, std::uint32_t centre,
                    std::uint32_t origin, std::int32_t scale);

// Projects `count` `MapPoint3` into `count` `Point2D`, through a temporary
// buffer of view-space vectors; a failed allocation ends the game.
void map3d_project_points(std::int32_t count, std::uint32_t points, std::uint32_t out);

// Projects one point whose coordinates are the low 16 bits of x, y and z.
void map3d_project(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t out);

// Projects one point of full 32-bit coordinates and writes its view-space
// depth (the rotated z before the divide, 32 units per map unit).
void map3d_project_with_depth(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t out,
                              std::uint32_t depth);

// screen = origin + trunc(32K v / (32 scale + 32K + v.z)) for `count`
// view-space `Vec3f`s, each screen coordinate wrapping at 16 bits.
void map3d_perspective(std::int32_t count, std::uint32_t vectors, std::uint32_t out);

// Writes the integer vector of the signed 16-bit length whose direction comes
// from the angles of the difference (x2 - x1, y2 - y1, z2 - z1): its x, then
// its z and y components, each truncated.
void map3d_offset_toward(std::uint32_t out1, std::uint32_t out2, std::uint32_t out3,
                         std::uint32_t length, std::int32_t x1, std::int32_t y1, std::int32_t z1,
                         std::int32_t x2, std::int32_t y2, std::int32_t z2);
