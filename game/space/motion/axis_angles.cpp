/*
 * Recovers heading, pitch and bank from the forward and up axes, given as guest addresses. Heading
 * and pitch come from the forward axis alone; the bank is then read from the up axis after those
 * two turns are undone, so the order of the steps matters.
 */
#include "game/space/motion/axis_angles.h"

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "runtime/machine/machine_arithmetic.h"

AxisAngles angles_of_axes(std::uint32_t forward_address, std::uint32_t up) {
  const Vec3f forward(forward_address);
  GuestFrame frame(Matrix3::kBytes + 2 * Vec3f::kBytes);
  const Matrix3 level(frame.address());
  const Vec3f flat(frame.address() + Matrix3::kBytes);
  const Vec3f turned_up(flat.address() + Vec3f::kBytes);

  AxisAngles angles{};
  const float x = forward.x().get();
  const float z = forward.z().get();
  angles.heading = static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(x, z));
  flat.set({x, 0.0f, z});
  const float flat_length = float_from_result(game_call<GameFn::vec3_length>(flat.address()));
  // The sign is flipped: a forward axis with positive y gives a negative pitch.
  angles.pitch =
      static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(-forward.y().get(), flat_length));
  // Bank is passed as 0 so that it alone remains in the turned up axis.
  game_call<GameFn::inverse_matrix_from_angles>(angles.heading, angles.pitch, 0, level.address());
  game_call<GameFn::transform_vector>(turned_up.address(), up, level.address());
  angles.bank = static_cast<std::int32_t>(
      game_call<GameFn::angle_atan2>(turned_up.y().get(), turned_up.x().get()));
  return angles;
}
