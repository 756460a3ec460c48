/*
 * Answers whether two ships are about to meet from their records alone; the only guest memory it
 * writes is a scratch frame. The course test returns 0 at the first cheap rejection and 1 at the
 * first proximity test that holds, so the vector work is done only for pairs that remain. The
 * proximity tests share one strict point test and differ in the points and limit they pass to it.
 */
#include "game/space/motion/collision_course.h"

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// f64 constants of the game's data.
constexpr std::uint32_t kCollisionReach = 0x4FC46C;
constexpr std::uint32_t kSlowShipSpeed = 0x4FC474;
constexpr std::uint32_t kSpeedReachFactor = 0x4FC47C;
constexpr std::uint32_t kClosingSpeedFactor = 0x4FC484;

// A flag of the target's flag byte that keeps it out of collisions.
constexpr std::uint8_t kNoCollisionPartner = 0x80;

// The absolute value as the test takes it: by sign, zero negated.
long double magnitude_by_sign(float value) {
  return value > 0.0f ? static_cast<long double>(value) : -static_cast<long double>(value);
}

float length_of(std::uint32_t vector) {
  return float_from_result(game_call<GameFn::vec3_length>(vector));
}

bool closer_than(std::uint32_t p, std::uint32_t q, long double limit) {
  // The limit is narrowed to float before the comparison; the result is a byte, so the upper bits
  // are masked off.
  return (game_call<GameFn::points_closer_than>(p, q, static_cast<float>(limit)) & 0xFF) != 0;
}

// Where the ship will be one velocity step ahead.
void ahead(const Vec3f& out, const ShipRecord& ship) {
  // The flight model leaves `motion` with the length of the speed, so this looks one whole time
  // unit ahead, not one frame.
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    out.component(axis).set(x87_float_sum(ship.position().component(axis).get(),
                                          ship.motion().component(axis).get()));
}

}  // namespace

std::uint8_t ship_on_collision_course(std::uint32_t ship_address, std::uint32_t target_address) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(target_address);
  if (target.removed().get() != 0) return 0;
  if ((target.flag_byte(0).get() & kNoCollisionPartner) != 0) return 0;
  const float distance = float_from_result(
      game_call<GameFn::vec3_distance>(ship.position().address(), target.position().address()));
  if (x87_compare(distance, rdf64(kCollisionReach)) == X87Order::greater) return 0;

  const double slow = rdf64(kSlowShipSpeed);
  // Two slow ships are dropped only when their sizes together fall short of the distance: sizes 40
  // and 60 at distance 120 end here, at distance 90 the tests go on.
  if (magnitude_by_sign(ShipMotion(ship).speed(0).get()) < slow &&
      magnitude_by_sign(ShipMotion(target).speed(0).get()) < slow &&
      static_cast<long double>(ship.size().get()) + target.size().get() < distance)
    return 0;

  GuestFrame frame(3 * Vec3f::kBytes);
  const Vec3f ship_ahead(frame.address());
  const Vec3f target_ahead(frame.address() + Vec3f::kBytes);
  const Vec3f closing(frame.address() + 2 * Vec3f::kBytes);
  ahead(ship_ahead, ship);
  ahead(target_ahead, target);

  const float ship_speed = length_of(ship.motion().address());
  const float target_speed = length_of(target.motion().address());
  const float faster = ship_speed < target_speed ? target_speed : ship_speed;
  const float larger = ship.size().get() < target.size().get() ? target.size().get()
                                                                 : ship.size().get();
  // The faster speed and the larger size count, not the sums: speeds 10 and 30 with sizes 40 and
  // 60 give 30 times the factor plus 60.
  const long double limit = faster * static_cast<long double>(rdf64(kSpeedReachFactor)) + larger;
  if (closer_than(ship.position().address(), target.position().address(), limit)) return 1;
  if (closer_than(ship_ahead.address(), target_ahead.address(), limit)) return 1;

  // This limit grows with the relative velocity alone: motions of 10 and -10 on one axis give
  // length 20, equal motions give 0, which the strict test can never pass.
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    closing.component(axis).set(x87_float_difference(ship.motion().component(axis).get(),
                                                     target.motion().component(axis).get()));
  const long double closing_limit =
      length_of(closing.address()) * static_cast<long double>(rdf64(kClosingSpeedFactor));
  return closer_than(ship.position().address(), target.position().address(), closing_limit) ? 1
                                                                                             : 0;
}

std::uint8_t points_closer_than(std::uint32_t p, std::uint32_t q, float limit) {
  const float distance = float_from_result(game_call<GameFn::vec3_distance>(p, q));
  return x87_compare(distance, limit) == X87Order::less ? 1 : 0;
}
