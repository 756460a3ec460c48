// The space scene of SpaceTest for the weapons: the shot table made by its
// own allocation, ships that carry projectile graphics, and shots placed
// straight into the table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/game/support/space_test.h"

// A shot as `place_shot` puts it into the table.
struct ShotPlan {
  ShipRecord shooter{0};
  ShipRecord target{0};
  std::uint8_t kind = 1;
  std::int32_t speed = 100;
  Vec3fValue position{};
  // Heading, pitch and roll.
  std::array<std::uint32_t, 3> angles{};
  std::int32_t launch_time = 0;
  std::int32_t homing_time = 0x7FFFFFFF;
  std::int32_t homing_distance = 0;
  std::int32_t expiry = 0x7FFFFFFF;
  std::int32_t frame_count = 4;
};

class WeaponTest : public SpaceTest {
 public:
  // The constants of the game's data by which shots fly and home, with
  // round values.
  static void poke_shot_flight_data();

 protected:
  void SetUp() override;

  // A ship that may fire projectiles, with its projectile object and a
  // sprite instance of a sprite file of `frames` frames.
  ShipRecord armed_ship(const ShipPlan& plan, std::int32_t frames = 4);
  // An in-use shot in entry `index`, counted in flight.
  static SpaceShot place_shot(std::uint32_t index, const ShotPlan& plan);
  // A new, cleared table with no shot counted, and the recorded calls
  // forgotten: the start of each case of a table.
  void fresh_table();
  // The ids of the sound effects played, in order.
  std::vector<std::uint32_t> effects_played() const;
  static ShipSystemSet systems_of(const ShipRecord& ship) { return ShipSystemSet(ship.systems().get()); }

  // Fakes of the model cache, the sprite files and the sprite instances that
  // the weapons' graphics are made of: every model load is kWeaponModel and
  // a new user of it, every file and instance a new zeroed block; each
  // fails while its flag below is cleared.
  void fake_graphics_loads();
  // A projectile hit as its routine promises for shields: the hit side's
  // category-7 system (the side-th of them in the set), at 20 or more, loses
  // 25.
  void fake_projectile_hits_on_shields();
  static constexpr std::int32_t kShieldCategory = 7;
  static constexpr std::int32_t kShieldLoss = 25;
  static constexpr std::uint32_t kWeaponModel = 0x00400000;
  std::int32_t model_users_ = 0;
  bool model_loads_ = true, sprite_file_loads_ = true, instance_made_ = true;
  // The in-use byte of every entry.
  static std::vector<std::uint8_t> in_use_bytes();
  static std::int32_t in_flight() { return kSpaceShotsInFlight.get(); }
};
