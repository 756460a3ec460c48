/*
 * Implements the shots whose viewpoint comes from the scene rather than from the subject's own
 * axes. Each routine fetches the camera and subject afresh, returns without placing anything when
 * what it needs is absent, and otherwise sets both position and orientation. The zoom is the one
 * that carries progress between frames, in the shot's state field and in ZoomInShotState.
 */
#include "game/space/scene/camera_shot_approaches.h"

#include <bit>

#include "game/binding/game_function.h"
#include "game/space/scene/camera_placements.h"
#include "game/space/scene/camera_shot_routines.h"
#include "game/space/scene/camera_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Of the game's data: the distance below which the camera point gives way to
// the subject's own position, the distance at which the zoom ends, and the
// zoom's step factors by phase.
constexpr GuestField<float> kCameraPointNearLimit{0x4FC6E8};
constexpr GuestField<double> kZoomEndDistance{0x4FC6EC};
constexpr GuestField<float> kZoomLateFactor{0x4FC6F4};
constexpr GuestField<float> kZoomMiddleFactor{0x4FC6F8};
constexpr GuestField<float> kZoomEarlyFactor{0x4FC6FC};

constexpr std::int32_t kZoomEarlyFrames = 100;
constexpr std::int32_t kZoomMiddleFrames = 200;
constexpr std::int32_t kZoomRestartFrames = 300;

float zoom_approach_distance(const ShipRecord& subject, const SpaceCamera& camera) {
  return std::bit_cast<float>(game_call<GameFn::vec3_distance>(subject.position().address(),
                                                              camera.position().address()));
}

// The length function takes a guest address, so the value is first copied into a guest frame. The
// result comes back as raw bits and is reinterpreted, not converted.
float guest_vector_length(const Vec3fValue& v) {
  const GuestFrame frame(Vec3f::kBytes);
  const Vec3f vector(frame.address());
  vector.set(v);
  return std::bit_cast<float>(game_call<GameFn::vec3_length>(vector.address()));
}

// The caller raises the counter first, so frames 1 to 100 use the early factor, 101 to 200 the
// middle one and 201 to 299 the late one.
float zoom_step_factor(std::int32_t counter) {
  if (counter <= kZoomEarlyFrames) return kZoomEarlyFactor.get();
  if (counter <= kZoomMiddleFrames) return kZoomMiddleFactor.get();
  return kZoomLateFactor.get();
}

// The address tests come first and short-circuit, so no fade level is read through a zero address.
bool usable_target(const ShipRecord& subject, const ShipRecord& target) {
  return subject.address() != 0 && target.address() != 0 &&
         target.address() != subject.address() && target.fade_level().get() != kShipFullyFaded &&
         subject.fade_level().get() != kShipFullyFaded;
}

}  // namespace

void camera_shot_from_camera_point() {
  const SpaceCamera camera = current_space_camera();
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0 || subject.has_camera_point().get() == 0) return;
  game_call<GameFn::set_camera_position>(subject.camera_point().address());

  const GuestFrame frame(2 * Vec3f::kBytes);
  const Vec3f from(frame.address());
  const Vec3f to(frame.address() + Vec3f::kBytes);
  // Read back after the position was set above, so the direction starts at the camera point.
  game_call<GameFn::get_camera_position>(from.address());
  game_call<GameFn::vec3_from_view_axes>(subject.object_pointer().get(), to.address());
  const Vec3fValue direction = usable_look_direction(view_direction(from.get(), to.get()));
  look_along_direction(camera, direction);
  // The camera has already been turned, so a subject closer than the limit changes the position
  // but keeps the look direction.
  if (guest_vector_length(direction) < kCameraPointNearLimit.get())
    game_call<GameFn::set_camera_position>(to.address());
}

void camera_shot_toward_target() {
  const SpaceCamera camera = current_space_camera();
  const ShipRecord subject = current_shot_subject();
  // The target field is read only when there is a subject; otherwise the zero address makes
  // usable_target refuse.
  const ShipRecord target(subject.address() != 0 ? subject.target().get() : 0);
  if (!usable_target(subject, target)) return;

  const float distance = shot_zoom_distance(subject);
  const Vec3fValue from = subject.position().get();
  const std::uint32_t camera_record = game_call<GameFn::get_camera>();
  {
    const GuestFrame frame(Vec3f::kBytes);
    const Vec3f look(frame.address());
    look.set(usable_look_direction(view_direction(from, target.position().get())));
    game_call<GameFn::matrix_look_along>(look.address(), camera_record);
  }
  const AngleTriple angles = camera.view_angles();
  // The angles are written straight into the camera's view angle fields, from which the lambda
  // below reads.
  game_call<GameFn::matrix_to_angles>(camera_record, angles.angle(0).address(),
                                      angles.angle(1).address(), angles.angle(2).address());
  // Each call reads the field anew, so values used after the store and the masking are those in
  // the record at that time, not a copy taken here.
  const auto angle = [&](std::uint32_t index) {
    return static_cast<std::int32_t>(angles.angle(index).get());
  };
  // The tilt is added to the second angle only: an angle of 100 is passed on as 468.
  game_call<GameFn::store_camera_angles>(angle(0), angle(1) + kCameraTilt, angle(2));
  mask_view_angles(camera);

  const GuestFrame frame(Matrix3::kBytes);
  game_call<GameFn::matrix_from_angles>(angle(0), angle(1) - kCameraTilt, angle(2),
                                        frame.address());
  // The offset is taken from the subject's position as read before the matrices were built,
  // against the third axis by the zoom distance.
  camera.position().set(
      moved_by_view_offset(from, vector_times_matrix({0.0f, 0.0f, -distance}, frame.address())));
  game_call<GameFn::set_camera_position>(camera.position().address());
}

void camera_shot_overview() {
  const SpaceCamera camera = current_space_camera();
  if (camera.address() == 0 || camera.shot().get() == 0) return;
  // This fills in only the SpaceCamera position, so the next call is needed to move the 3D camera.
  game_call<GameFn::camera_place_above_ships>();
  game_call<GameFn::set_camera_position>(camera.position().address());
  CameraShot(camera.shot().get()).state().set(1);

  const GuestFrame frame(2 * Vec3f::kBytes);
  const Vec3f forward(frame.address());
  const Vec3f up(frame.address() + Vec3f::kBytes);
  // In view axis order, where world (x, y, z) is (x, -z, y), this vector is world (0, 0, -1),
  // straight down. The up vector below corresponds to world (0, -1, 0).
  forward.set({0.0f, 1.0f, 0.0f});
  up.set({0.0f, 0.0f, -1.0f});
  game_call<GameFn::matrix_from_forward_up>(forward.address(), up.address(),
                                            game_call<GameFn::get_camera>());
  adopt_camera_view(camera);
}

void camera_shot_zoom_in() {
  const SpaceCamera camera = current_space_camera();
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  const CameraShot shot(camera.shot().get());
  // State 0 marks a fresh start. The previous distance is set from the new place, so the growth
  // test below compares equal values on the first frame and does not end the shot.
  if (shot.state().get() == 0) {
    shot.state().set(1);
    ZoomInShotState::counter.set(0);
    game_call<GameFn::camera_place_above_ships>();
    ZoomInShotState::previous_distance.set(zoom_approach_distance(subject, camera));
  }

  const float distance = zoom_approach_distance(subject, camera);
  // A step that carries the camera past the subject shows up as a growing distance, and so does a
  // subject that moves away faster than the camera follows. Clearing the state makes a later run
  // start from above again.
  if (distance > ZoomInShotState::previous_distance.get() || distance < kZoomEndDistance.get()) {
    shot.state().set(0);
    game_call<GameFn::camera_force_shot>(ShipList(kShipListPointer.get()).player().get(),
                                         kFollowUpShotKind);
    return;
  }
  ZoomInShotState::previous_distance.set(distance);
  game_call<GameFn::set_camera_position>(camera.position().address());
  const Vec3fValue direction =
      usable_look_direction(view_direction(camera.position().get(), subject.position().get()));
  look_along_direction(camera, direction);

  const std::int32_t counter = ZoomInShotState::counter.get() + 1;
  ZoomInShotState::counter.set(counter);
  // The 300th frame is still shown from the position reached, but takes no further step; the next
  // call finds state 0 and places the camera above the ships again.
  if (counter >= kZoomRestartFrames) {
    shot.state().set(0);
    return;
  }
  // The step is a share of the remaining distance, not a fixed length: at 1000 units a factor of
  // 0.01 gives 10, at 500 only 5.
  const float length = x87_float_product(guest_vector_length(direction), zoom_step_factor(counter));
  const GuestFrame frame(Vec3f::kBytes);
  const Vec3f step(frame.address());
  const AngleTriple angles = camera.view_angles();
  // The view angles give the direction of travel, so the camera must have been turned to the
  // subject before this.
  game_call<GameFn::angles_to_direction>(step.address(), length,
                                         static_cast<std::int32_t>(angles.angle(0).get()),
                                         static_cast<std::int32_t>(angles.angle(1).get()));
  const Vec3fValue by = step.get();
  const Vec3fValue at = camera.position().get();
  // The new position is stored after the 3D camera was set, so it becomes visible on the next
  // frame.
  camera.position().set(
      {x87_float_sum(at[0], by[0]), x87_float_sum(at[1], by[1]), x87_float_sum(at[2], by[2])});
}
