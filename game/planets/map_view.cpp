/*
 * Projects map points to the screen in two stages: `map_to_view_space` takes the offset from the
 * view's centre and rotates it, then `map3d_perspective` divides by depth and adds the screen
 * origin. Both stages read the global `kMapView`, so `map3d_set_view` has to run before any
 * projection, and a change of view affects every later one. The functions for many points and for
 * one point differ in where the vectors between the stages are kept and in how coordinates are
 * narrowed. `map3d_offset_toward` stands apart and does not use the view.
 */
#include "game/planets/map_view.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kProjectPointsSourceLine = 776;
constexpr std::uint32_t kMapExitNoMemory = 6;

// Writes the view-space vector of the map point (x, y, z) into `out`: the
// offset from the centre in 32 units per map unit, y reversed so that map y
// grows upward on the screen, turned by the view matrix.
void map_to_view_space(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t out) {
  // The transform takes guest addresses, so the temporary vector has to live in guest memory
  // rather than in a host variable.
  GuestFrame offset_frame(Vec3f::kBytes);
  const Vec3f offset(offset_frame.address());
  // The subtraction and the multiplication wrap at 32 bits before the conversion to float. With x
  // 70 and centre 80 the offset is -320.
  offset.x().set(static_cast<float>(wrapping_mul(32, wrapping_sub(x, kMapView.centre(0).get()))));
  offset.y().set(static_cast<float>(wrapping_mul(32, wrapping_sub(kMapView.centre(1).get(), y))));
  offset.z().set(static_cast<float>(wrapping_mul(32, wrapping_sub(z, kMapView.centre(2).get()))));
  game_call<GameFn::map_transform_vector>(out, offset.address(), kMapView.matrix().address());
}

// 0xFFFF becomes -1 and 40000 becomes -25536.
std::int32_t map_low_signed(std::uint32_t value) { return static_cast<std::int16_t>(value); }

// The fold of the elevation angle of `map3d_offset_toward`: the exact
// quarter turns stay, other angles fold into the first quarter as seen
// from the nearest axis.
std::int32_t fold_elevation(std::int16_t angle) {
  if (angle == 0 || angle == 4096 || angle == 8192 || angle == 12288 || angle >= 16384) {
    return angle;
  }
  // Neighbouring quarters fold in opposite directions: 1000 gives 3096 and 5000 gives 904, while
  // 10000 gives 2288 and 13000 gives 712.
  if (angle < 4096) return 4096 - angle;
  if (angle < 8192) return angle - 4096;
  if (angle < 12288) return 12288 - angle;
  return angle - 12288;
}

}  // namespace

void map3d_set_view(std::uint32_t first_angle, std::uint32_t second_angle, std::uint32_t centre,
                    std::uint32_t origin, std::int32_t scale) {
  // A full turn is 16384 units, so 90 degrees gives 4096. Multiplying before dividing keeps the
  // fraction until the end, where it is truncated: 1 degree gives 45. A signed 16-bit angle times
  // 16384 fits in 32 bits.
  const std::int32_t turn = map_low_signed(first_angle) * 16384 / 360;
  const std::int32_t tilt = map_low_signed(second_angle) * 16384 / 360;
  // The angles are cut to 16 bits again but not reduced to one turn, so 720 degrees, or 32768
  // units, is passed as -32768.
  game_call<GameFn::map_matrix_from_angles>(map_low_signed(static_cast<std::uint32_t>(turn)),
                                            map_low_signed(static_cast<std::uint32_t>(tilt)), 0,
                                            kMapView.matrix().address());
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    kMapView.centre(axis).set(static_cast<std::int32_t>(rd32(centre + 4 * axis)));
  }
  game_call<GameFn::point_assign>(kMapView.origin().address(), origin);
  kMapView.scale().set(scale);
}

void map3d_project_points(std::int32_t count, std::uint32_t points, std::uint32_t out) {
  // The buffer is sized by the full count, although the loop below stops at 32768 points at the
  // latest, so it covers every vector written.
  const std::uint32_t views = game_call<GameFn::mem_alloc_3>(
      static_cast<std::uint32_t>(count) * Vec3f::kBytes, kNoSourceFile, kProjectPointsSourceLine);
  if (views == 0) {
    call_fatal_error(GameFn::map3d_project_points, kMapExitNoMemory,
                     kProjectPointsNoMemoryMessage);
  }
  const std::int32_t end = sixteen_bit_loop_end(count);
  for (std::int32_t i = 0; i < end; ++i) {
    const MapPoint3 point(points + static_cast<std::uint32_t>(i) * MapPoint3::kBytes);
    // Only the low half of each 32-bit slot counts, so a slot holding 0x10005 is projected as 5.
    map_to_view_space(static_cast<std::int16_t>(point.slot(0).get()),
                      static_cast<std::int16_t>(point.slot(1).get()),
                      static_cast<std::int16_t>(point.slot(2).get()),
                      views + static_cast<std::uint32_t>(i) * Vec3f::kBytes);
  }
  // The whole count is passed on because `map3d_perspective` applies the same loop limit itself.
  // The vectors are needed until it returns, and only then is the buffer released.
  game_call<GameFn::map3d_perspective>(count, views, out);
  game_call<GameFn::mem_release>(views);
}

void map3d_project(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t out) {
  GuestFrame view_frame(Vec3f::kBytes);
  // A single vector fits in a stack frame, so this path needs no allocation and cannot end the
  // game for lack of memory.
  map_to_view_space(map_low_signed(x), map_low_signed(y), map_low_signed(z), view_frame.address());
  game_call<GameFn::map3d_perspective>(1, view_frame.address(), out);
}

void map3d_project_with_depth(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t out,
                              std::uint32_t depth) {
  GuestFrame view_frame(Vec3f::kBytes);
  const Vec3f view(view_frame.address());
  // The coordinates are not narrowed here, unlike in the other two projections, so values beyond
  // 16 bits keep their full size.
  map_to_view_space(x, y, z, view.address());
  wrf32(depth, view.z().get());
  game_call<GameFn::map3d_perspective>(1, view.address(), out);
}

void map3d_perspective(std::int32_t count, std::uint32_t vectors, std::uint32_t out) {
  // K is scaled by the same 32 as the map offsets. The product and the divisor below are each
  // rounded to float, and dropping either rounding could move a truncated result by a pixel.
  const long double k = static_cast<float>(32.0L * rdf32(kMapPerspectiveConstant));
  const std::int32_t end = sixteen_bit_loop_end(count);
  for (std::int32_t i = 0; i < end; ++i) {
    const Vec3f view(vectors + static_cast<std::uint32_t>(i) * Vec3f::kBytes);
    // The scale is a distance in map units: 1920 contributes 61440. A larger depth z enlarges the
    // divisor and draws the point nearer the origin; the view's centre itself lands exactly on the
    // origin.
    const long double divisor =
        static_cast<float>(32.0L * kMapView.scale().get() + k + view.z().get());
    const auto px = static_cast<std::int16_t>(x87_truncate<std::int32_t>(k * view.x().get() / divisor));
    const auto py = static_cast<std::int16_t>(x87_truncate<std::int32_t>(k * view.y().get() / divisor));
    const std::uint32_t origin = kMapView.origin().address();
    // The origin is read as signed, and only the low 16 bits of the sum are stored. Origin 160
    // with offset -200 gives -40, stored as 65496, which a signed 16-bit reader sees as -40 again.
    const auto sx = static_cast<std::uint32_t>(
        map_low_signed(game_call<GameFn::point_get_x>(origin)) + px);
    const auto sy = static_cast<std::uint32_t>(
        map_low_signed(game_call<GameFn::point_get_y>(origin)) + py);
    const std::uint32_t point = out + static_cast<std::uint32_t>(i) * Point2D::kBytes;
    game_call<GameFn::point_set_x>(point, sx & 0xFFFF);
    game_call<GameFn::point_set_y>(point, sy & 0xFFFF);
  }
}

void map3d_offset_toward(std::uint32_t out1, std::uint32_t out2, std::uint32_t out3,
                         std::uint32_t length, std::int32_t x1, std::int32_t y1, std::int32_t z1,
                         std::int32_t x2, std::int32_t y2, std::int32_t z2) {
  const std::int32_t dx = wrapping_sub(x2, x1);
  const std::int32_t dy = wrapping_sub(y2, y1);
  const std::int32_t dz = wrapping_sub(z2, z1);
  // Both angles are measured against dz: one pairs it with dx, the other with dy.
  const std::uint32_t azimuth = game_call<GameFn::angle_of_vector>(dx, dz);
  const std::uint32_t elevation = game_call<GameFn::angle_of_vector>(dy, dz);
  const std::int32_t folded = fold_elevation(static_cast<std::int16_t>(elevation));

  GuestFrame offset_frame(Vec3f::kBytes);
  const Vec3f offset(offset_frame.address());
  game_call<GameFn::vector_from_angles>(offset.address(), map_low_signed(length), map_low_signed(azimuth),
                                        map_low_signed(static_cast<std::uint32_t>(folded)));
  // The vector's z is tested against the sign of dy, and its y against the sign of dz. Each factor
  // applies only to a component that is still positive; zero and negative ones stay as they are.
  if (dy < 0 && offset.z().get() > 0) {
    offset.z().set(static_cast<float>(static_cast<long double>(offset.z().get()) *
                                      rdf32(kMapOffsetFactorZ)));
  }
  if (dz < 0 && offset.y().get() > 0) {
    offset.y().set(static_cast<float>(static_cast<long double>(offset.y().get()) *
                                      rdf32(kMapOffsetFactorY)));
  }
  // Truncation is toward zero, so 2.9 gives 2 and -2.9 gives -2. The second output takes the
  // vector's z and the third its y.
  wr32(out1, static_cast<std::uint32_t>(x87_truncate<std::int32_t>(offset.x().get())));
  wr32(out2, static_cast<std::uint32_t>(x87_truncate<std::int32_t>(offset.z().get())));
  wr32(out3, static_cast<std::uint32_t>(x87_truncate<std::int32_t>(offset.y().get())));
}
