// What the flight step, the manoeuvre orders and the target search share:
// whether a ship is spared by the player's computer control, still in the
// scene or faded out of sight, the distance between two ships, and the goal
// point
// toward which the combat step flies a ship while its goal flag is set.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/machine_arithmetic.h"

// The bit of flag byte 3 (+43) that keeps the player's computer control
// from attacking a ship.
inline constexpr std::uint8_t kShipNotAttacked = static_cast<std::uint8_t>(kShipBystander >> 24);

inline bool ship_not_attacked(const ShipRecord& ship) {
  return (ship.flag_byte(3).get() & kShipNotAttacked) != 0;
}

// A target that is there and has not left the scene.
inline bool target_in_scene(const ShipRecord& target) {
  return target.address() != 0 && target.removed().get() == 0;
}

inline bool out_of_sight(const ShipRecord& ship) {
  return (game_call<GameFn::ship_is_faded_out>(ship.address()) & 0xFF) != 0;
}

inline float ship_distance(const ShipRecord& ship, const ShipRecord& other) {
  return float_from_result(
      game_call<GameFn::vec3_distance>(ship.position().address(), other.position().address()));
}

// The ship flies to where `target` is now.
inline void set_goal_at(const ShipRecord& ship, const ShipRecord& target) {
  ship.camera_point().set(target.position().get());
  ship.has_camera_point().set(1);
}
