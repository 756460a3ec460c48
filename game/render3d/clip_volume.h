// The view volume: the whole-object test, the classification and projection
// of transformed vertices, and the finishing of vertices the polygon clipper
// makes on a view-space plane.
//
// Nine planes bound the volume. The near plane z = 1 and the four side planes
// through the eye are tested in view space; the four bounds of the view are
// tested on the projected point. Every vertex carries an outcode of the
// planes it lies outside (the bits of object_records.h). Of the near and side
// bits a vertex has at most one, the first test that holds in the order near,
// left, right, top, bottom; only a vertex with none of them is projected and
// gets screen bits, at most one for x and one for y.
#pragma once

#include <cstdint>

#include "game/render3d/camera.h"
#include "game/records/render_object_records.h"
#include "runtime/machine/guest_record.h"

// The view's bounds in the drawing buffer as the clip tests read them; right
// and bottom are one past the last column and row.
struct ViewBounds {
  std::int32_t left, right, top, bottom;

  static ViewBounds current() {
    return {kCamera.left_bound().get(), kCamera.right_bound().get(), kCamera.top_bound().get(),
            kCamera.bottom_bound().get()};
  }
};

// The screen bits of a projected point: left or else right, top or else
// bottom.
constexpr std::uint32_t screen_outcode(std::int32_t sx, std::int32_t sy, const ViewBounds& view) {
  const std::uint32_t x_bit = sx < view.left    ? kOutsideScreenLeft
                              : sx > view.right ? kOutsideScreenRight
                                                : 0;
  const std::uint32_t y_bit = sy < view.top      ? kOutsideScreenTop
                              : sy > view.bottom ? kOutsideScreenBottom
                                                 : 0;
  return x_bit | y_bit;
}

// The depth scale D and rounding offset R, doubles of the data, that one
// projecting routine reads: depth = trunc(D / z), and R is added before sx
// and sy are truncated.
struct ProjectionConstants {
  GuestField<double> depth_scale;
  GuestField<double> rounding_offset;
};

// Each routine has its own pair.
inline constexpr ProjectionConstants kClassifyProjection{GuestField<double>{0x5024C4},
                                                         GuestField<double>{0x5024CC}};
inline constexpr ProjectionConstants kNearFinishProjection{GuestField<double>{0x5024E4},
                                                           GuestField<double>{0x5024EC}};
inline constexpr ProjectionConstants kLeftFinishProjection{GuestField<double>{0x5024F4},
                                                           GuestField<double>{0x5024FC}};
inline constexpr ProjectionConstants kRightFinishProjection{GuestField<double>{0x502504},
                                                            GuestField<double>{0x50250C}};
inline constexpr ProjectionConstants kTopFinishProjection{GuestField<double>{0x502514},
                                                          GuestField<double>{0x50251C}};
inline constexpr ProjectionConstants kBottomFinishProjection{GuestField<double>{0x502524},
                                                             GuestField<double>{0x50252C}};

// The greatest depth a projected point gets.
inline constexpr std::int32_t kNearestDepth = 0xFFFFF;

// 1 when the box centre +- |extent| (two `Vec3f`, view axes) may meet the
// view volume, 0 when it lies wholly nearer than z = 1 or wholly outside one
// side plane at its far depth. A box touching a plane passes.
std::int32_t test_bounds_in_view(std::uint32_t centre, std::uint32_t extent);

// Writes the outcode of an `ObjectVertex` from its view-space x, y and z and,
// for a vertex inside the near and side planes, its sx, sy and depth; sx and
// sy of any other vertex are -1 and its depth is left alone.
void classify_vertex(std::uint32_t vertex);

// Finish a vertex that the clipper of the named plane has just made: the
// outcode of the side planes after that plane (in the order left, right,
// top, bottom) and, inside them, the projection into the `ScreenVertex` half
// with its screen bits.
void finish_clip_vertex_near(std::uint32_t clip_vertex, std::uint32_t screen_vertex);
void finish_clip_vertex_left(std::uint32_t clip_vertex, std::uint32_t screen_vertex);
void finish_clip_vertex_right(std::uint32_t clip_vertex, std::uint32_t screen_vertex);
void finish_clip_vertex_top(std::uint32_t clip_vertex, std::uint32_t screen_vertex);
void finish_clip_vertex_bottom(std::uint32_t clip_vertex, std::uint32_t screen_vertex);
