/*
 * Checks two questions asked of a ship record: on which side of three ship-fixed directions a
 * point lies, answered as a three-bit mask, and whether the ship has faded out, answered in al
 * alone. The expected sectors are built with the game's own matrix and vector routines, so the
 * test points follow the ship's rotation. Ships are added to the space that the base fixture sets
 * up, and each query is run by each call route.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "runtime/machine/cpu_state.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr float kHalfRoot = 0.70710677f;

class ShipQueries : public SpaceTest {
 protected:
  // The three reference directions of the ship, turned as the ship is, in
  // view axes.
  std::array<Vec3fValue, 3> turned_directions(const ShipRecord& ship) {
    const Matrix3 orientation(allocate(Matrix3::kBytes));
    const AngleTriple angles = ship.angles();
    game_call<GameFn::matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                          angles.angle(2).get(), orientation.address());
    // The directions have unit length and stand at right angles to each other (for the first two,
    // -0.354 + 0 + 0.354 = 0), so a step along one leaves the dot products with the other two at
    // zero, up to rounding.
    const Vec3fValue directions[3] = {{-kHalfRoot, 0.0f, kHalfRoot},
                                      {0.5f, -kHalfRoot, 0.5f},
                                      {-0.5f, -kHalfRoot, -0.5f}};
    std::array<Vec3fValue, 3> turned;
    for (std::uint32_t i = 0; i < 3; ++i) {
      const Vec3f in(allocate(Vec3f::kBytes));
      const Vec3f out(allocate(Vec3f::kBytes));
      in.set(directions[i]);
      game_call<GameFn::transform_vector>(out.address(), in.address(), orientation.address());
      turned[i] = out.get();
    }
    return turned;
  }

  std::uint32_t point_at(const Vec3fValue& world) {
    const Vec3f point(allocate(Vec3f::kBytes));
    point.set(world);
    return point.address();
  }
};

TEST_F(ShipQueries, PointsAroundATurnedShipGiveEachOfTheEightSectors) {
  const Vec3fValue position = {100.0f, -50.0f, 25.0f};
  const ShipRecord ship = add_ship({.position = position, .angles = {1000, 300, 16384 + 2000}});
  const std::array<Vec3fValue, 3> turned = turned_directions(ship);
  const std::int32_t bits[3] = {4, 2, 1};

  for (std::int32_t mask = 0; mask < 8; ++mask) {
    // The vector from the point to the ship, along or against each
    // direction as the mask says, in view axes.
    Vec3fValue toward_ship{};
    for (std::uint32_t i = 0; i < 3; ++i) {
      // Mask 5 gives dot products of about 10, -10 and 10, hence 4 + 1. Ten units keep each
      // product far from zero, where rounding could flip a bit.
      const float sign = (mask & bits[i]) != 0 ? 10.0f : -10.0f;
      for (std::uint32_t k = 0; k < 3; ++k) toward_ship[k] += sign * turned[i][k];
    }
    const Vec3fValue offset = world_from_engine(toward_ship);
    const std::uint32_t point = point_at(
        {position[0] - offset[0], position[1] - offset[1], position[2] - offset[2]});
    for (const CallRoute route : kCallRoutes) {
      EXPECT_EQ(call_by<GameFn::ship_reference_points>(route, ship.address(), point),
                static_cast<std::uint32_t>(mask))
          << call_route_name(route);
    }
  }
}

TEST_F(ShipQueries, TheShipsOwnPositionAndAZeroDotProductLeaveTheirBitsClear) {
  const Vec3fValue position = {3.0f, 4.0f, 5.0f};
  const ShipRecord ship = add_ship({.position = position});
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // Point and ship coincide, so the vector between them is zero and so are its three dot
    // products; a bit needs a product above zero.
    EXPECT_EQ(call_by<GameFn::ship_reference_points>(route, ship.address(), point_at(position)),
              0u);
    // From the point to the unturned ship: (1, 0, 1) in view axes, at right
    // angles to the first direction, along the second, against the third.
    EXPECT_EQ(call_by<GameFn::ship_reference_points>(route, ship.address(),
                                                     point_at({2.0f, 3.0f, 5.0f})),
              2u);
  }
}

struct FadeCase {
  const char* name;
  std::uint8_t kind;
  std::uint32_t flags;
  std::int32_t fade_level;
  std::uint8_t faded;
};

TEST_F(ShipQueries, OnlyAFullyFadedShipThatCanFadeAndIsNotThePlayersIsFadedOut) {
  // The level must equal 0x4000 exactly, as one less and one more both give 0. The value 0x20 << 8
  // is bit 13 alone, which is enough to let a ship fade without other flags.
  const FadeCase cases[] = {
      {"fully faded", 5, kShipCanFade, 0x4000, 1},
      {"one short of it", 5, kShipCanFade, 0x3FFF, 0},
      {"visible", 0, kShipCanFade, 0, 0},
      {"the player's ship", kPlayerShipKind, kShipCanFade | kPlayerShipFlags, 0x4000, 0},
      {"without the fade bit", 5, 0xFFFFFFFF & ~kShipCanFade, 0x4000, 0},
      {"only the fade bit of byte 41", 10, 0x20u << 8, 0x4000, 1},
      {"beyond the end of fading", 5, kShipCanFade, 0x4001, 0},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ship_list().count().set(0);
    const ShipRecord ship = add_ship({.kind = c.kind, .flags = c.flags, .fade_level = c.fade_level});
    for (const CallRoute route : kCallRoutes) {
      // Before the call al holds the opposite of the expected answer, so a routine that never
      // wrote it would fail. The upper 24 bits carry a pattern that must survive.
      g_cpu.eax = 0xABCDEF00u | (c.faded ^ 1u);
      call_by<GameFn::ship_is_faded_out>(route, ship.address());
      EXPECT_EQ(g_cpu.eax & 0xFF, c.faded) << call_route_name(route);
      EXPECT_EQ(g_cpu.eax & 0xFFFFFF00u, 0xABCDEF00u) << "only al carries the answer";
    }
  }
}

}  // namespace
