/*
 * Turns a ship's current target into one order: a warp, a goal point, evasion offsets or an
 * approach with fire. Each order first checks that the target exists and is still in the scene,
 * and leaves the ship untouched if not. The goal point and its flag are written together, because
 * the flag is what makes the combat step fly there. System indices serve as three-bit side masks,
 * one bit for each axis.
 */
#include "game/space/flightstep/manoeuvre_orders.h"

#include "game/binding/game_function.h"
#include "game/space/flightstep/ship_approach.h"
#include "game/space/motion/ship_motion_fields.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Texts and the f32 close range of the game's data.
constexpr std::uint32_t kCloseInFormat = 0x4F8FD6;
constexpr std::uint32_t kCloseRange = 0x4F8FF4;

constexpr float kEvasionOffset = 75.0f;
constexpr float kStopAtTarget = 0.0f;
constexpr float kCloseInApproach = 500.0f;
constexpr std::int32_t kFireAhead = 0;

// A target in the scene that is not destroyed.
bool target_in_action(const ShipRecord& target) {
  // The scene test comes first, since it rejects address 0 before the flags are read.
  return target_in_scene(target) && (target.flags().get() & kShipDestroyed) == 0;
}

// One axis of the attack point: toward the side the index bit chooses.
float attack_offset(std::int32_t weakest, std::uint32_t bit, std::int32_t distance) {
  // An index of -1, the result when no system qualifies, has every bit set and so gives the
  // positive side on all three axes.
  const bool positive = (static_cast<std::uint32_t>(weakest) & bit) != 0;
  return static_cast<float>(positive ? distance : wrapping_neg(distance));
}

float evasion_offset(std::uint32_t sides, std::uint32_t bit) {
  return (sides & bit) != 0 ? kEvasionOffset : 0.0f;
}

}  // namespace

void ship_warp_away(std::uint32_t ship_address) {
  // The address test inside the helper covers a ship whose target is 0.
  if (!target_in_scene(ShipRecord(ShipRecord(ship_address).target().get()))) return;
  game_call_named_entry<GameFn::N_dbg_warp>(ship_address);
}

void ship_set_attack_point(std::uint32_t ship_address, std::int32_t distance) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(ship.target().get());
  if (!target_in_action(target)) return;
  if (out_of_sight(target)) return;
  const auto weakest =
      static_cast<std::int32_t>(game_call<GameFn::ship_weakest_system_index>(target.systems().get()));

  // The called game functions take guest addresses, so both vectors and the matrix need guest
  // memory; the frame holds them one after the other.
  GuestFrame frame(Vec3f::kBytes * 2 + Matrix3::kBytes);
  const Vec3f offset(frame.address());
  const Vec3f turned(frame.address() + Vec3f::kBytes);
  const Matrix3 orientation(frame.address() + Vec3f::kBytes * 2);
  // With index 5 (bits 1 and 4) and distance 300 the offset is (300, -300, 300).
  offset.set({attack_offset(weakest, 1, distance), attack_offset(weakest, 2, distance),
              attack_offset(weakest, 4, distance)});
  const AngleTriple angles = target.angles();
  game_call<GameFn::matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                        angles.angle(2).get(), orientation.address());
  game_call<GameFn::transform_vector>(turned.address(), offset.address(), orientation.address());

  // An offset in the target's frame lies along the world axes as (x, z, -y).
  const Vec3fValue at = target.position().get();
  const Vec3fValue by = turned.get();
  // Unrotated, a turned offset of (300, -300, 300) adds 300 to each world coordinate: the second
  // takes by[2], and the third subtracts by[1], which is -300.
  ship.camera_point().set({x87_float_sum(at[0], by[0]), x87_float_sum(at[1], by[2]),
                           x87_float_difference(at[2], by[1])});
  ship.has_camera_point().set(1);
}

void ship_set_evasion_offsets(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(ship.target().get());
  if (!target_in_action(target)) return;
  const std::uint32_t strongest =
      game_call<GameFn::ship_strongest_system_index>(ship.systems().get());
  const std::uint32_t facing =
      game_call<GameFn::ship_reference_points>(ship_address, target.position().address());
  // A set bit marks an axis on which the strongest side and the facing side differ. Strongest 5
  // and facing 3 give 6, so bits 2 and 4 ask for 75 and bit 1 for 0.
  const std::uint32_t sides = strongest ^ facing;
  const ShipMotion motion(ship);
  // The bits do not follow the command order: bit 4 belongs to command 0.
  motion.command(1).set(evasion_offset(sides, 1));
  motion.command(2).set(evasion_offset(sides, 2));
  motion.command(0).set(evasion_offset(sides, 4));
}

void ship_close_in_and_fire(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(ship.target().get());
  if (!target_in_scene(target)) return;
  game_call<GameFn::debug_printf>(kCloseInFormat, ship_address);
  const float distance = ship_distance(ship, target);
  // The goal is copied from the target's present position, so the order has to be repeated to
  // follow a moving target.
  set_goal_at(ship, target);
  const ShipMotion motion(ship);
  // A distance exactly equal to the close range already counts as close.
  if (distance <= rdf32(kCloseRange)) {
    motion.commanded_speed().set(kStopAtTarget);
    if (ship_not_attacked(target)) return;
    game_call<GameFn::ship_fire_projectile>(ship_address, 1, kFireAhead);
    game_call<GameFn::ship_fire_beams>(ship_address);
    return;
  }
  motion.commanded_speed().set(kCloseInApproach);
  game_call<GameFn::ship_fire_projectile>(ship_address, 1, kFireAhead);
}
