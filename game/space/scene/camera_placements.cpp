/*
 * Computes where the space camera stands relative to a ship, to the subject's motion trail or to
 * all the ships together. The ship-relative placements build a turned matrix in the 3D camera's
 * record, move the camera along one of its axes and derive the view from the same matrix. That
 * order matters, since the final orientation goes into the very record that holds the matrix. The
 * placement above the ships uses no matrix and writes only the SpaceCamera position, leaving its
 * callers to pass it on.
 */
#include "game/space/scene/camera_placements.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/maths_data.h"
#include "game/space/scene/camera_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Of the game's data: the trail distance in ship sizes, the height above a
// lone player's ship in ship sizes, and the scales of the bounding box's
// half extent and of the height above it.
constexpr GuestField<double> kTrailDistanceFactor{0x4FC6E0};
constexpr GuestField<float> kBoxHalfFactor{0x4FC700};
constexpr GuestField<float> kBoxHeightFactor{0x4FC704};
constexpr GuestField<float> kLoneShipHeightFactor{0x4FC708};

using AngleWords = std::array<std::int32_t, 3>;

AngleWords angle_words(const AngleTriple& angles) {
  return {static_cast<std::int32_t>(angles.angle(0).get()),
          static_cast<std::int32_t>(angles.angle(1).get()),
          static_cast<std::int32_t>(angles.angle(2).get())};
}

// The 3D camera's matrix = matrix_from_angles(turn) x matrix_from_angles(of
// the ship), in the camera record.
std::uint32_t turn_camera_matrix(const AngleWords& turn, const AngleWords& ship) {
  const std::uint32_t camera = game_call<GameFn::get_camera>();
  // One guest frame holds both factors side by side. The product goes to the camera record
  // instead, so it does not overwrite a factor while being formed.
  const GuestFrame frame(2 * Matrix3::kBytes);
  const Matrix3 a(frame.address());
  const Matrix3 b(frame.address() + Matrix3::kBytes);
  game_call<GameFn::matrix_from_angles>(turn[0], turn[1], turn[2], a.address());
  game_call<GameFn::matrix_from_angles>(ship[0], ship[1], ship[2], b.address());
  const std::uint32_t matrix = Camera(camera).matrix().address();
  game_call<GameFn::matrix_product>(matrix, a.address(), b.address());
  return matrix;
}

void place_at(const SpaceCamera& camera, const Vec3fValue& position) {
  camera.position().set(position);
  game_call<GameFn::set_camera_position>(camera.position().address());
}

// Orients the 3D camera by the rows `forward` and `up` of its matrix turned.
void look_by_matrix_rows(const SpaceCamera& camera, std::uint32_t matrix,
                         const Vec3fValue& forward, const Vec3fValue& up) {
  const GuestFrame frame(2 * Vec3f::kBytes);
  const Vec3f f(frame.address());
  const Vec3f u(frame.address() + Vec3f::kBytes);
  // Both vectors are worked out before the call below, because `matrix` lies inside the camera
  // record which that call receives as its destination.
  f.set(vector_times_matrix(forward, matrix));
  u.set(vector_times_matrix(up, matrix));
  game_call<GameFn::matrix_from_forward_up>(f.address(), u.address(),
                                            game_call<GameFn::get_camera>());
  adopt_camera_view(camera);
}

void place_tilted(const SpaceCamera& camera, const Vec3fValue& base, const AngleWords& ship_angles,
                  std::int32_t angle, float distance) {
  // The turn takes the first angle slot and the tilt the second, negated. This turn matrix is the
  // left factor, the ship's own matrix the right one.
  const std::uint32_t matrix = turn_camera_matrix({angle, -kCameraTilt, 0}, ship_angles);
  // The offset runs against the third axis and the view along it. A distance of 500 gives (0, 0,
  // -500) before turning; -500 gives (0, 0, 500), ahead of the ship.
  place_at(camera, moved_by_view_offset(base, vector_times_matrix({0.0f, 0.0f, -distance}, matrix)));
  look_by_matrix_rows(camera, matrix, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
}

}  // namespace

void camera_place_relative(std::uint32_t ship, std::int32_t angle, float distance,
                           std::uint8_t flip) {
  const SpaceCamera camera = current_space_camera();
  if (ship == 0 || camera.address() == 0) return;
  const ShipRecord subject(ship);
  // Only the third slot is used, so the angle turns about the second axis, the one the camera is
  // then moved along. The angle therefore changes how the picture is rolled, not where the camera
  // stands.
  const std::uint32_t matrix =
      turn_camera_matrix({0, 0, masked_angle(angle)}, angle_words(subject.angles()));
  place_at(camera, moved_by_view_offset(subject.position().get(),
                                        vector_times_matrix({0.0f, -distance, 0.0f}, matrix)));
  // The look vector is the opposite of the offset above, so the view passes through the ship's
  // position. The flip only reverses the up vector.
  look_by_matrix_rows(camera, matrix, {0.0f, 1.0f, 0.0f}, {flip != 0 ? -1.0f : 1.0f, 0.0f, 0.0f});
}

void camera_place_relative_tilted(std::uint32_t ship, std::int32_t angle, float distance) {
  const SpaceCamera camera = current_space_camera();
  if (ship == 0 || camera.address() == 0) return;
  const ShipRecord subject(ship);
  // Only the turn angle is masked here; the ship's angles go in as they stand, so a caller that
  // wants them normalised does so first.
  place_tilted(camera, subject.position().get(), angle_words(subject.angles()),
               masked_angle(angle), distance);
}

void camera_place_behind_trail() {
  const SpaceCamera camera = current_space_camera();
  const ShipRecord subject = current_shot_subject();
  if (subject.address() == 0) return;
  const ShipTrailEntry oldest = subject.trail(ShipRecord::kTrailEntries - 1);
  AngleWords angles = angle_words(oldest.angles());
  // The angles come from a trail entry, not from the ship's record, so normalising the ship would
  // not cover them.
  for (std::int32_t& angle : angles) angle = masked_angle(angle);
  const auto distance =
      static_cast<float>(static_cast<long double>(subject.size().get()) * kTrailDistanceFactor.get());
  place_tilted(camera, oldest.position().get(), angles, 0, distance);
}

void camera_place_above_ships() {
  const SpaceCamera camera = current_space_camera();
  const ShipList list(kShipListPointer.get());
  if (camera.address() == 0 || list.address() == 0) return;
  // The signed comparison sends a count with its top bit set down the lone-ship path as well.
  if (static_cast<std::int32_t>(list.count().get()) <= 1) {
    const ShipRecord player(list.player().get());
    if (player.address() == 0) return;
    Vec3fValue position = player.position().get();
    position[2] = static_cast<float>(position[2] + static_cast<long double>(player.size().get()) *
                                                       kLoneShipHeightFactor.get());
    // Nothing is passed to the 3D camera on either path; camera_shot_overview, for one, does that
    // itself after the call.
    camera.position().set(position);
    return;
  }
  // The box starts as the first ship's position, not as zero, which would wrongly stretch it to
  // the origin. The loop can then begin at slot 1.
  Vec3fValue low = ShipRecord(list.ship(0).get()).position().get();
  Vec3fValue high = low;
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t slot = 1; slot < count; ++slot) {
    const Vec3fValue at = ShipRecord(list.ship(slot).get()).position().get();
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      if (at[axis] < low[axis]) low[axis] = at[axis];
      if (at[axis] > high[axis]) high[axis] = at[axis];
    }
    rt_poll_if_requested();
  }
  const long double half = kBoxHalfFactor.get();
  const auto hx = static_cast<float>((static_cast<long double>(high[0]) - low[0]) * half);
  const auto hy = static_cast<float>((static_cast<long double>(high[1]) - low[1]) * half);
  // The rise follows the wider of the two horizontal half extents and is added to the highest
  // ship. With half extents of 200 and 50, the 200 decides; the vertical extent plays no part.
  const float rise = x87_float_product(std::max(hx, hy), kBoxHeightFactor.get());
  camera.position().set(
      {x87_float_sum(low[0], hx), x87_float_sum(low[1], hy), x87_float_sum(high[2], rise)});
}
