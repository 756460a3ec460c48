/*
 * Converts between the world axes of ships, the view axes of the 3D engine and the camera's stored
 * angles. `look_along_direction` sets the 3D camera's matrix and lets `adopt_camera_view` read the
 * angles back, so matrix and angles agree. A direction from `view_direction` is zero when both
 * points coincide, which `look_along_direction` must not be given; `usable_look_direction` belongs
 * between the two.
 */
#include "game/space/scene/camera_view.h"

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr auto kAngle14Bits = static_cast<std::uint32_t>(kAngleMask);

}  // namespace

SpaceCamera current_space_camera() { return SpaceCamera(kSpaceCameraPointer.get()); }

ShipRecord current_shot_subject() {
  const SpaceCamera camera = current_space_camera();
  if (camera.address() == 0 || camera.shot().get() == 0) return ShipRecord(0);
  return ShipRecord(CameraShot(camera.shot().get()).subject().get());
}

float shot_zoom_distance(const ShipRecord& subject) {
  return x87_float_product(kCameraZoomFactor.get(), subject.size().get());
}

Vec3fValue vector_times_matrix(const Vec3fValue& v, std::uint32_t matrix) {
  // `transform_vector` works on addresses in guest memory, so the vector is copied into a
  // temporary frame and the result is read out before that frame goes.
  const GuestFrame frame(2 * Vec3f::kBytes);
  const Vec3f in(frame.address());
  const Vec3f out(frame.address() + Vec3f::kBytes);
  in.set(v);
  game_call<GameFn::transform_vector>(out.address(), in.address(), matrix);
  return out.get();
}

Vec3fValue moved_by_view_offset(const Vec3fValue& base, const Vec3fValue& offset) {
  const Vec3fValue world = world_from_engine(offset);
  return {x87_float_sum(base[0], world[0]), x87_float_sum(base[1], world[1]),
          x87_float_sum(base[2], world[2])};
}

Vec3fValue view_direction(const Vec3fValue& from, const Vec3fValue& to) {
  // From (0, 0, 0) to (1, 2, 3) gives (1, -3, 2): the view's second axis is world z negated, its
  // third is world y.
  return {x87_float_difference(to[0], from[0]), x87_float_difference(from[2], to[2]),
          x87_float_difference(to[1], from[1])};
}

void normalise_ship_angles(const ShipRecord& ship) {
  for (std::uint32_t i = 0; i < 3; ++i) {
    const GuestField<std::uint32_t> angle = ship.angles().angle(i);
    angle.set(angle.get() & kAngle14Bits);
  }
}

void mask_view_angles(const SpaceCamera& camera) {
  const AngleTriple angles = camera.view_angles();
  for (std::uint32_t i = 0; i < 3; ++i) angles.angle(i).set(angles.angle(i).get() & kAngle14Bits);
}

void adopt_camera_view(const SpaceCamera& camera) {
  const AngleTriple angles = camera.view_angles();
  game_call<GameFn::matrix_to_angles>(game_call<GameFn::get_camera>(), angles.angle(0).address(),
                                      angles.angle(1).address(), angles.angle(2).address());
  game_call<GameFn::store_camera_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                         angles.angle(2).get());
  // Masked last, so the 3D camera receives the angles as extracted while the `SpaceCamera` keeps
  // 14 bits.
  mask_view_angles(camera);
}

void look_along_direction(const SpaceCamera& camera, const Vec3fValue& direction) {
  const GuestFrame frame(Vec3f::kBytes);
  const Vec3f look(frame.address());
  look.set(direction);
  game_call<GameFn::matrix_look_along>(look.address(), game_call<GameFn::get_camera>());
  adopt_camera_view(camera);
}

Vec3fValue usable_look_direction(const Vec3fValue& direction) {
  // The comparison is exact: a very short direction still has a heading, only a true zero has
  // none.
  if (direction[0] != 0.0f || direction[1] != 0.0f || direction[2] != 0.0f) return direction;
  return {direction[0], 1.0f, direction[2]};
}
