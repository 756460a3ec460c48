/*
 * Supplies the shot routines that are placed relative to their subject, plus one that holds the
 * camera still. Most look up the current shot's subject, return if there is none, and pass an
 * angle and a distance to one of the shared placements. The two orbits also keep an angle, counter
 * and distance between frames, restarted through the shot's state field.
 */
#include "game/space/scene/camera_shot_routines.h"

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/space/scene/camera_shots.h"
#include "game/space/scene/camera_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

// f32 of the game's data: how far ahead of its subject the lead shot stands,
// in ship sizes.
constexpr GuestField<float> kLeadDistanceFactor{0x4FC6DC};

// A revolution takes 64 frames: the angle starts at 0 and reaches 63 * 256 = 16128 at count 63,
// one step short of 16384, where the restart at 0 continues it smoothly.
constexpr std::int32_t kOrbitStep = 256;
// The frame counter value at which a revolution ends.
constexpr std::int32_t kOrbitLastCount = 63;

void turn_about_subject(std::int32_t quarters, bool flip) {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  // The placement reads the angles from the ship's record, so they are normalised there before the
  // call.
  normalise_ship_angles(subject);
  game_call<GameFn::camera_place_relative>(subject.address(), quarters * kQuarterTurn,
                                           shot_zoom_distance(subject),
                                           static_cast<std::uint8_t>(flip ? 1 : 0));
}

void tilted_about_subject(bool normalise, std::int32_t angle, float distance) {
  // The subject is not tested here; the callers have already returned when there is none.
  const ShipRecord subject = current_shot_subject();
  if (normalise) normalise_ship_angles(subject);
  game_call<GameFn::camera_place_relative_tilted>(subject.address(), angle, distance);
}

// Steps an orbit for this frame and gives its angle.
std::int32_t advance_orbit(const OrbitShotState& orbit, const ShipRecord& subject) {
  const CameraShot shot(current_space_camera().shot().get());
  if (shot.state().get() == 0) {
    shot.state().set(1);
    orbit.counter.set(0);
    orbit.angle.set(0);
    // The distance is fixed for the whole revolution, so a changed zoom takes effect only when the
    // next one starts.
    orbit.distance.set(shot_zoom_distance(subject));
  } else {
    orbit.angle.set(orbit.angle.get() + kOrbitStep);
    orbit.counter.set(orbit.counter.get() + 1);
    // The frame with count 63 is still drawn at its own angle; clearing the state makes the next
    // call begin again at angle 0.
    if (orbit.counter.get() >= kOrbitLastCount) shot.state().set(0);
  }
  return orbit.angle.get();
}

}  // namespace

void camera_shot_turn_0() { turn_about_subject(0, false); }
void camera_shot_turn_quarter() { turn_about_subject(1, false); }
void camera_shot_turn_half() { turn_about_subject(2, false); }
void camera_shot_turn_three_quarters() { turn_about_subject(3, true); }

void camera_shot_chase() {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  tilted_about_subject(true, 0, shot_zoom_distance(subject));
}

void camera_shot_lead() {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  const float ahead = x87_float_product(subject.size().get(), kLeadDistanceFactor.get());
  // The negative distance reverses the offset, putting the camera ahead of the ship instead of
  // behind it.
  tilted_about_subject(true, 0, -ahead);
}

void camera_shot_steered_orbit() {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  // Unlike the chase and lead shots, this one leaves the ship's angles as they are.
  tilted_about_subject(false, static_cast<std::int32_t>(kOrbitAngle.get()),
                       shot_zoom_distance(subject));
}

// Nothing is computed: the recorded position and angles are handed to the 3D camera again, so
// changes made to the record by other code still show.
void camera_shot_hold() {
  const SpaceCamera camera = current_space_camera();
  if (camera.address() == 0) return;
  game_call<GameFn::set_camera_position>(camera.position().address());
  const AngleTriple angles = camera.view_angles();
  game_call<GameFn::set_camera_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                       angles.angle(2).get());
}

void camera_shot_orbit() {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  normalise_ship_angles(subject);
  // Each orbit has its own state object, so the plain and the tilted one do not overwrite each
  // other's angle or distance.
  const std::int32_t angle = advance_orbit(kOrbitShot, subject);
  game_call<GameFn::camera_place_relative>(subject.address(), angle, kOrbitShot.distance.get(),
                                           std::uint8_t{0});
}

void camera_shot_orbit_tilted() {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  normalise_ship_angles(subject);
  const std::int32_t angle = advance_orbit(kTiltedOrbitShot, subject);
  game_call<GameFn::camera_place_relative_tilted>(subject.address(), angle,
                                                  kTiltedOrbitShot.distance.get());
}

void camera_shot_from_trail() {
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  game_call<GameFn::camera_place_behind_trail>();
  game_call<GameFn::camera_clear_forced_shot>();
  // Written after the clearing call, which would otherwise come after the new request. The
  // follow-up is for this shot's subject, whereas the zoom forces its own for the player's ship.
  write_forced_shot(subject.address(), kFollowUpShotKind);
}
