/*
 * Checks how the state of a ship's systems limits its available maximum speed. Each case builds a
 * ship with chosen system values and ratings, runs the update once and compares the result with a
 * share of the nominal 300. The weights poked in SetUp decide those shares, and the player's ship
 * uses other systems and weights than the rest.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_test.h"

namespace {

class PerformanceTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    // Other ships: drive 15 and 16 at half each, 18 and 19 by the ratings
    // over 100.
    wrf64(0x4FC414, 0.5);
    wrf64(0x4FC41C, 0.5);
    wrf64(0x4FC424, 1.0);
    wrf64(0x4FC42C, 100.0);
    wrf64(0x4FC434, 1.0);
    wrf64(0x4FC43C, 1.0);
    // The player's ship: 29 at a half, 30, 31 and 33 at a quarter, 33 with
    // 0.75 added, 34 at 1.
    wrf64(0x4FC3E8, 0.5);
    wrf64(0x4FC3F0, 0.25);
    wrf32(0x4FC3F8, 0.75f);
    wrf64(0x4FC3FC, 100.0);
    wrf64(0x4FC404, 1.0);
    wrf64(0x4FC40C, 1.0);
  }

  struct Condition {
    std::uint32_t id;
    std::int32_t value, maximum;
  };
  // A ship of `kind`, nominal maximum 300, every system intact at 10 of 10
  // but those of `conditions`, and the set's two ratings.
  ShipRecord rated_ship(std::uint8_t kind, const std::vector<Condition>& conditions,
                        std::int32_t first_rating, std::int32_t second_rating) {
    ship_list().count().set(0);
    const ShipRecord ship = add_ship({.kind = kind});
    const ShipSystemSet set(ship.systems().get());
    for (std::int32_t id = 0; id < set.count().get(); ++id) {
      set.system(static_cast<std::uint32_t>(id)).value().set(10);
      set.system(static_cast<std::uint32_t>(id)).maximum().set(10);
    }
    // Must follow the loop above, which would otherwise put these systems back to 10 of 10.
    for (const Condition& c : conditions) {
      set.system(c.id).value().set(c.value);
      set.system(c.id).maximum().set(c.maximum);
    }
    wr32(set.address() + 108, static_cast<std::uint32_t>(first_rating));
    wr32(set.address() + 136, static_cast<std::uint32_t>(second_rating));
    ship.base_performance().set(300.0f);
    // No case expects a negative maximum, so a result that was not written shows up.
    ship.performance().set(-1.0f);
    return ship;
  }
};

// The drive share times the rating share, cut to 1, scales the nominal: half the drive at a rating
// of 50 gives 0.5 x 0.5 x 300 = 75. A rating share of 0 still leaves 0.15 x 300 = 45, but no drive
// gives 0. For the player, system 33 at 0 leaves the added 0.75, hence 225.
TEST_F(PerformanceTest, TheAvailableMaximumIsTheShareOfTheNominalThatTheSystemsAllow) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::vector<Condition> conditions;
    std::int32_t first_rating, second_rating;
    float available;
  };
  const std::vector<Case> cases = {
      {"intact, a share above 1", 5, {}, 100, 100, 300.0f},
      {"a share of exactly 1", 5, {}, 50, 50, 300.0f},
      {"half the drive, half a rating", 5, {{15, 5, 10}, {16, 5, 10}}, 50, 0, 75.0f},
      {"a drive but no rating", 5, {}, 0, 0, 45.0f},
      {"no drive", 5, {{15, 0, 10}, {16, 0, 10}}, 100, 100, 0.0f},
      {"a nominal 0 makes the share infinite", 5, {{18, 5, 0}}, 1, 0, 300.0f},
      {"0 of 0 makes the share undefined", 5, {{19, 0, 0}}, 1, 1, 300.0f},
      {"the player's, half its rated share", kPlayerShipKind, {}, 50, 0, 150.0f},
      {"the player's, drive and offset", kPlayerShipKind, {{33, 0, 10}}, 100, 0, 225.0f},
      {"the player's without drive", kPlayerShipKind,
       {{29, 0, 10}, {30, 0, 10}, {31, 0, 10}}, 100, 100, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShipRecord ship = rated_ship(c.kind, c.conditions, c.first_rating, c.second_rating);
    game_call<GameFn::ship_update_performance>(ship.address());
    EXPECT_FLOAT_EQ(ship.performance().get(), c.available);
    EXPECT_FLOAT_EQ(ship.base_performance().get(), 300.0f);
  }
}

}  // namespace
