/*
 * Works out the rotation between two camera states and expresses it as three angles.
 * camera_turn_update multiplies the current orientation's matrix with the inverse of the earlier
 * one, and matrix_to_view_angles reads the angles from the product. The matrices and vectors lie
 * in guest frames because the maths routines work on guest addresses.
 */
#include "game/space/flight/camera_turn.h"

#include <bit>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Two vectors of the game's data that the turn matrix is applied to.
constexpr Vec3f kTurnReferenceP{0x567768};
constexpr Vec3f kTurnReferenceQ{0x567774};

std::int32_t guest_angle_atan2(float sine_side, float cosine_side) {
  return static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(sine_side, cosine_side));
}

std::int32_t signed_angle(const GuestField<std::uint32_t>& angle) {
  return static_cast<std::int32_t>(angle.get());
}

}  // namespace

void camera_turn_update(std::uint32_t previous) {
  const SpaceCamera camera(kSpaceCameraPointer.get());
  const AngleTriple now = camera.view_angles();
  const AngleTriple before = SpaceCamera(previous).view_angles();
  const GuestFrame frame(3 * Matrix3::kBytes);
  const std::uint32_t current = frame.address();
  const std::uint32_t back = current + Matrix3::kBytes;
  const std::uint32_t turn = back + Matrix3::kBytes;
  game_call<GameFn::matrix_from_angles>(signed_angle(now.angle(0)), signed_angle(now.angle(1)),
                                        signed_angle(now.angle(2)), current);
  // The inverse undoes the earlier orientation, so an unchanged camera gives a product that is the
  // identity but for rounding.
  game_call<GameFn::inverse_matrix_from_angles>(signed_angle(before.angle(0)),
                                                signed_angle(before.angle(1)),
                                                signed_angle(before.angle(2)), back);
  game_call<GameFn::matrix_product>(turn, current, back);
  const AngleTriple out = camera.rotation();
  game_call<GameFn::matrix_to_view_angles>(out.angle(0).address(), out.angle(1).address(),
                                           out.angle(2).address(), turn);
}

void matrix_to_view_angles(std::uint32_t out1, std::uint32_t out2, std::uint32_t out3,
                           std::uint32_t matrix) {
  const GuestFrame frame(4 * Vec3f::kBytes);
  const Vec3f r(frame.address());
  const Vec3f f(r.address() + Vec3f::kBytes);
  const Vec3f flat(f.address() + Vec3f::kBytes);
  const Vec3f g(flat.address() + Vec3f::kBytes);
  // Both vectors must be transformed now, since the matrix is overwritten below.
  game_call<GameFn::transform_vector>(r.address(), kTurnReferenceP.address(), matrix);
  game_call<GameFn::transform_vector>(f.address(), kTurnReferenceQ.address(), matrix);
  const Vec3fValue forward = f.get();
  const std::int32_t first = guest_angle_atan2(forward[0], forward[2]);
  // Without y, the length is the horizontal part alone: forward (3, -5, 4) gives length 5 and
  // atan2(5, 5), an eighth of a circle.
  flat.set({forward[0], 0.0f, forward[2]});
  // The result arrives as the float's raw bits; a numeric cast would change the value.
  const auto length = std::bit_cast<float>(game_call<GameFn::vec3_length>(flat.address()));
  const std::int32_t second = guest_angle_atan2(-forward[1], length);
  // Undoing the first two angles on r leaves just the roll, which its y and x then give.
  game_call<GameFn::inverse_matrix_from_angles>(first, second, 0, matrix);
  game_call<GameFn::transform_vector>(g.address(), r.address(), matrix);
  const std::int32_t third = guest_angle_atan2(g.y().get(), g.x().get());
  GuestField<std::int32_t>(out1).set(masked_angle(first));
  GuestField<std::int32_t>(out2).set(masked_angle(second));
  GuestField<std::int32_t>(out3).set(masked_angle(third));
}
