/*
 * Advances effect objects along their velocity and turns a pair of points into two angles. Both
 * functions write their results straight into guest memory and leave the view axes, distance and
 * arctangent to other game functions.
 */
#include "game/space/combat/effect_motion.h"

#include <bit>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/x87_convert.h"

void effect_object_move(std::uint32_t object_address) {
  const SpacePictureObject object(object_address);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const GuestField<float> coordinate = object.position().component(i);
    coordinate.set(x87_float_sum(coordinate.get(), object.velocity().component(i).get()));
  }
  // Has to follow the loop: the call gets the position's address, so all three coordinates must
  // already be advanced.
  game_call<GameFn::vec3_to_view_axes>(object.object_pointer().get(), object.position().address());
}

void angles_toward_point(std::uint32_t out, float ax, float ay, float az, float bx, float by,
                         float bz) {
  const GuestField<std::int32_t> heading(out);
  const GuestField<std::int32_t> elevation(out + 4);
  heading.set(static_cast<std::int32_t>(
      game_call<GameFn::angle_atan2>(x87_float_difference(ax, bx), x87_float_difference(ay, by))));

  GuestFrame frame(2 * Vec3f::kBytes);
  const Vec3f a_flat(frame.address());
  const Vec3f b_flat(frame.address() + Vec3f::kBytes);
  // With z zeroed the distance is horizontal: A (3, 4, 12) and B (0, 0, 0) give 5, and the
  // elevation comes from 12 over 5.
  a_flat.set({ax, ay, 0.0f});
  b_flat.set({bx, by, 0.0f});
  const float flat_distance =
      std::bit_cast<float>(game_call<GameFn::vec3_distance>(a_flat.address(), b_flat.address()));
  elevation.set(static_cast<std::int32_t>(
      game_call<GameFn::angle_atan2>(x87_float_difference(az, bz), flat_distance)));

  heading.set(masked_angle(heading.get()));
  elevation.set(masked_angle(elevation.get()));
}
