/*
 * Answers two questions about a ship from its guest record, without changing the ship. The sector
 * mask turns three reference directions into the ship's orientation and tests the vector from the
 * point to the ship against each of them, one bit per direction. The vectors sit in a temporary
 * guest frame because the game functions that turn and compare them take addresses.
 */
#include "game/space/combat/ship_queries.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The float nearest to the square root of 1/2.
constexpr float kHalfRoot = 0.70710677f;

struct ReferenceDirection {
  Vec3fValue direction;  // in the ship's own axes
  std::int32_t bit;
};

constexpr std::array<ReferenceDirection, 3> kReferenceDirections = {{
    {{-kHalfRoot, 0.0f, kHalfRoot}, 4},
    {{0.5f, -kHalfRoot, 0.5f}, 2},
    {{-0.5f, -kHalfRoot, -0.5f}, 1},
}};

}  // namespace

std::int32_t ship_reference_points(std::uint32_t ship_address, std::uint32_t point) {
  const ShipRecord ship(ship_address);
  constexpr std::uint32_t kDirections = kReferenceDirections.size();
  // Holds the matrix and seven vectors: the three directions as defined, the same three turned,
  // and the offset last, at index 2 * 3 = 6.
  GuestFrame frame(Matrix3::kBytes + (2 * kDirections + 1) * Vec3f::kBytes);
  const Matrix3 orientation(frame.address());
  const auto direction = [&](std::uint32_t i) {
    return Vec3f(frame.address() + Matrix3::kBytes + Vec3f::kBytes * i);
  };
  const auto turned = [&](std::uint32_t i) { return direction(kDirections + i); };
  const Vec3f offset = direction(2 * kDirections);

  const AngleTriple angles = ship.angles();
  game_call<GameFn::matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                        angles.angle(2).get(), orientation.address());
  for (std::uint32_t i = 0; i < kDirections; ++i) {
    direction(i).set(kReferenceDirections[i].direction);
    game_call<GameFn::transform_vector>(turned(i).address(), direction(i).address(),
                                        orientation.address());
  }
  const Vec3fValue position = ship.position().get();
  const Vec3fValue target = Vec3f(point).get();
  // Ship minus point; the reverse would flip the sign of each product.
  const Vec3fValue world = {x87_float_difference(position[0], target[0]),
                            x87_float_difference(position[1], target[1]),
                            x87_float_difference(position[2], target[2])};
  // The offset must be in the same axes as the turned directions before the products are taken.
  offset.set(engine_from_world(world));

  std::int32_t mask = 0;
  for (std::uint32_t i = 0; i < kDirections; ++i) {
    const auto sign = static_cast<std::int32_t>(
        game_call<GameFn::dot_product_sign>(turned(i).address(), offset.address()));
    // An offset of (0, -1, 0) against unturned directions gives 0, s and s, so bits 2 and 1 are
    // set and the mask is 3.
    if (sign == 1) mask |= kReferenceDirections[i].bit;
  }
  return mask;
}

std::uint8_t ship_is_faded_out(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const bool can_fade = (ship.flags().get() & kShipCanFade) != 0;
  return ship.fade_level().get() == kShipFullyFaded && ship.kind().get() != kPlayerShipKind &&
                 can_fade
             ? 1
             : 0;
}
