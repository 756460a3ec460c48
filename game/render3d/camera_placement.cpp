/*
 * Moves angles and positions between callers and the single camera record, which keeps positions
 * in engine axes; of these functions only set_camera_angles has the matrix rebuilt.
 */
#include "game/render3d/camera_placement.h"

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/maths_data.h"

namespace {

void store_masked_angles(std::int32_t h, std::int32_t p, std::int32_t r) {
  kCamera.heading().set(masked_angle(h));
  kCamera.pitch().set(masked_angle(p));
  kCamera.roll().set(masked_angle(r));
}

}  // namespace

std::uint32_t get_camera() { return kCamera.address(); }

void store_camera_angles(std::int32_t h, std::int32_t p, std::int32_t r) {
  store_masked_angles(h, p, r);
}

void set_camera_angles(std::int32_t h, std::int32_t p, std::int32_t r) {
  store_masked_angles(h, p, r);
  // An angle of 16385 is stored as 1 above but is passed on here as 16385.
  game_call<GameFn::inverse_matrix_from_angles>(h, p, r, kCamera.matrix().address());
}

void get_camera_position(std::uint32_t out) {
  Vec3f(out).set(world_from_engine(kCamera.position().get()));
}

void set_camera_position(std::uint32_t in) {
  // World (1, 2, 3) is stored as (1, -3, 2).
  kCamera.position().set(engine_from_world(Vec3f(in).get()));
}
