/*
 * Runs the space camera for one frame and supplies the placements that go with it. The director
 * calls the routine stored in the current shot, checks under computer control whether the camera
 * ended up inside a ship, and then runs the upkeep. The placements work on the shared SpaceCamera
 * record first and afterwards pass its position and angles to the 3D camera.
 */
#include "game/space/scene/camera_director.h"

#include <bit>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "game/space/scene/camera_shots.h"
#include "game/space/scene/camera_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// f64 of the game's data: a ship's size over this is the distance within
// which the camera is inside it.
constexpr GuestField<double> kTooCloseDivisor{0x4FC6C4};
// f64 of the game's data: a look direction with every component strictly
// between these has no usable length.
constexpr GuestField<double> kNearlyZeroUpper{0x4FC6CC};
constexpr GuestField<double> kNearlyZeroLower{0x4FC6D4};

SpaceCamera space_camera() { return SpaceCamera(kSpaceCameraPointer.get()); }
ShipList ship_list() { return ShipList(kShipListPointer.get()); }

bool computer_controls() {
  return Mode7Screen(kMode7ScreenPointer.get()).computer_control().get() != 0;
}

void force_player_shot() {
  game_call<GameFn::camera_force_shot>(ship_list().player().get(), kDefaultShotKind);
}

void hand_angles_to_3d_camera(const SpaceCamera& camera) {
  const AngleTriple angles = camera.view_angles();
  game_call<GameFn::set_camera_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                       angles.angle(2).get());
}

// All three components must lie strictly inside the bounds. A NaN component fails the comparison,
// so such a direction does not count as nearly zero.
bool is_nearly_zero(const Vec3fValue& direction) {
  const long double lower = kNearlyZeroLower.get();
  const long double upper = kNearlyZeroUpper.get();
  for (const float component : direction)
    if (!(lower < component && component < upper)) return false;
  return true;
}

}  // namespace

void camera_direct_frame() {
  const SpaceCamera camera = space_camera();
  const CameraShot shot(camera.shot().get());
  if (shot.address() == 0) {
    if (computer_controls())
      force_player_shot();
    else
      game_call<GameFn::camera_default_view>();
    // Upkeep runs here whoever controls the ship, unlike after a shot routine, where it needs
    // computer control.
    game_call<GameFn::camera_shot_upkeep>();
    return;
  }
  if (shot.routine().get() == 0) {
    game_call<GameFn::camera_shot_upkeep>();
    return;
  }
  // The routine is held as an address in the shot record, hence the zero test above, and it
  // receives the shot's own address as its argument.
  game_call_address(shot.routine().get(), shot.address());
  if (!computer_controls()) return;
  // Checked after the routine, because the routine may just have moved the camera.
  if (game_call<GameFn::camera_find_ship_too_close>() != 0) {
    shot.expiry().set(0);
    shot.priority().set(0);
    force_player_shot();
  }
  game_call<GameFn::camera_shot_upkeep>();
}

std::uint32_t camera_find_ship_too_close() {
  const ShipList list = ship_list();
  const Vec3f camera_position = space_camera().position();
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const ShipRecord ship(list.ship(slot).get());
    const long double limit = static_cast<long double>(ship.size().get()) / kTooCloseDivisor.get();
    const auto distance = std::bit_cast<float>(
        game_call<GameFn::vec3_distance>(ship.position().address(), camera_position.address()));
    // The negated comparison makes a NaN distance count as too close, which a plain less-than
    // would not. A distance equal to the limit is still outside.
    if (!(distance >= limit)) return ship.address();
    rt_poll_if_requested();
  }
  return 0;
}

void camera_push_out_of_ship() {
  const ShipRecord ship(game_call<GameFn::camera_find_ship_too_close>());
  if (ship.address() == 0) return;
  const SpaceCamera camera = space_camera();
  // The game function writes its result to a guest address, so the vector needs room in a guest
  // frame.
  const GuestFrame frame(Vec3f::kBytes);
  const Vec3f step(frame.address());
  // The ship's size is passed as the vector's length, so a ship of size 300 moves the camera by
  // 300 along its look direction.
  game_call<GameFn::angles_to_direction>(step.address(), ship.size().get(),
                                         camera.view_angles().angle(0).get(),
                                         camera.view_angles().angle(1).get());
  const Vec3fValue by = step.get();
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> component = camera.position().component(axis);
    component.set(x87_float_sum(component.get(), by[axis]));
  }
  game_call<GameFn::set_camera_position>(camera.position().address());
}

void camera_default_view() {
  const SpaceCamera camera = space_camera();
  game_call<GameFn::set_camera_position>(camera.position().address());

  const Vec3fValue from = camera.position().get();
  // This is the vector to the origin in view axis order: a world vector (x, y, z) becomes (x, -z,
  // y). A camera at (10, 20, 30) gets (-10, 30, -20).
  Vec3fValue direction = {-from[0], from[2], -from[1]};
  if (camera.shot().get() != 0) {
    const Vec3fValue to =
        ShipRecord(CameraShot(camera.shot().get()).subject().get()).position().get();
    direction = view_direction(from, to);
  }
  // At the very point it should look at, the camera has no direction to derive angles from, so one
  // component is forced to 1.
  if (is_nearly_zero(direction)) direction[1] = 1.0f;

  look_along_direction(camera, direction);

  game_call<GameFn::set_camera_position>(camera.position().address());
  hand_angles_to_3d_camera(camera);
}

void camera_follow_selected_ship() {
  const ShipList list = ship_list();
  const std::uint32_t selected = list.selected().get();
  const ShipRecord ship(selected != 0 ? selected : list.player().get());
  const SpaceCamera camera = space_camera();

  const GuestFrame frame(Vec3f::kBytes);
  const Vec3f place(frame.address());
  game_call<GameFn::vec3_from_view_axes>(ship.object_pointer().get(), place.address());
  const Vec3fValue p = place.get();
  // With a zoom factor of 3 and a ship of size 100 the camera goes 300 below: a second component
  // of 50 becomes -250.
  const long double below = static_cast<long double>(kCameraZoomFactor.get()) * ship.size().get();
  camera.position().set({p[0], x87_float_difference(p[1], below), p[2]});

  // The position must already be in the record, because the push reads and changes it there. The
  // push returns early when no ship holds the camera, so the position is handed over again
  // afterwards.
  game_call<GameFn::camera_push_out_of_ship>();
  game_call<GameFn::set_camera_position>(camera.position().address());
  hand_angles_to_3d_camera(camera);
}
