// The space test bench itself: the scene it builds, its limit of eight
// ships, its scripted random draws, and a recorded neighbour.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/screen/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

class SpaceBench : public SpaceTest {};

TEST_F(SpaceBench, TheSceneHasBothScreensTheCameraThePlayersSetAndAnEmptyList) {
  EXPECT_EQ(mode7_screen().tag().get(), kMode7ScreenTag);
  EXPECT_EQ(mode7_screen().not_set_up().get(), 0u);
  EXPECT_EQ(mode9_screen().not_set_up().get(), 1u);
  EXPECT_NE(camera().address(), 0u);
  EXPECT_NE(kCameraShotTable.get(), 0u);
  EXPECT_EQ(player_systems().count().get(), ShipSystemSet::kPlayerSystems);
  EXPECT_EQ(player_systems().kind().get(), 2);
  EXPECT_EQ(ship_list().count().get(), 0u);
  EXPECT_EQ(ship_list().special_index().get(), -1);
  EXPECT_TRUE(g_shell_fakes.allocs.empty()) << "the bench's blocks are not the test's";
}

TEST_F(SpaceBench, EightShipsFillTheListAndANinthIsRefused) {
  std::vector<ShipRecord> ships;
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    const std::uint8_t kind = slot == 0 ? kPlayerShipKind : slot + 2;
    ships.push_back(add_ship({.kind = kind,
                              .position = {1.0f * slot, -2.5f, 0.125f},
                              .angles = {16384u + slot, 0xFFFFFFFFu, 7u},
                              .flags = 0x01020304u * slot,
                              .fade_level = 0x4000 - slot}));
  }
  EXPECT_THROW(add_ship({.kind = 9}), std::length_error);

  const ShipList list = ship_list();
  EXPECT_EQ(list.count().get(), 8u);
  EXPECT_EQ(list.player().get(), ships[0].address());
  EXPECT_EQ(list.warp_object().get(), 0u) << "the ninth ship overwrote nothing";
  for (std::uint32_t slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    const ShipRecord ship = ships[slot];
    EXPECT_EQ(list.ship(slot).get(), ship.address());
    EXPECT_EQ(ship.scene_index().get(), static_cast<std::int32_t>(slot));
    EXPECT_EQ(ship.kind().get(), slot == 0 ? kPlayerShipKind : slot + 2);
    EXPECT_EQ(ship.selection().get(), slot == 0 ? kShipIsPlayer : kShipNotSelected);
    EXPECT_EQ(ship.flag_byte(0).get(), 4 * slot);
    EXPECT_EQ(ship.flag_byte(3).get(), slot);
    EXPECT_EQ(ship.fade_level().get(), static_cast<std::int32_t>(0x4000 - slot));
    EXPECT_EQ(ship.position().get(), (Vec3fValue{1.0f * slot, -2.5f, 0.125f}));
    EXPECT_EQ(ship.angles().angle(0).get(), 16384u + slot);

    const Object3D object(ship.object_pointer().get());
    EXPECT_EQ(object.address(), ship.object().address());
    EXPECT_EQ(object.position().get(), engine_from_world(ship.position().get()));
    EXPECT_EQ(object.heading().get(), static_cast<std::int32_t>(slot));
    EXPECT_EQ(object.pitch().get(), 0x3FFF);
    const SpacePictureObject picture(ship.picture_object().get());
    EXPECT_EQ(picture.object_pointer().get(), picture.object().address());

    const ShipSystemSet systems(ship.systems().get());
    EXPECT_EQ(systems.owner().get(), ship.address());
    if (slot == 0) {
      EXPECT_EQ(systems.address(), player_systems().address());
    } else {
      EXPECT_EQ(systems.count().get(), ShipSystemSet::kOtherSystems);
      EXPECT_EQ(systems.kind().get(), static_cast<std::int32_t>(slot + 2));
      EXPECT_EQ(systems.system(19).value().get(), 0);
    }
  }
}

TEST_F(SpaceBench, ScriptedDrawsAnswerInOrderAndTheirCallsShowTheirLimits) {
  script_random_draws({3, 0});
  script_random_draws({100});
  EXPECT_EQ(game_call<GameFn::random_range>(5), 3u);
  EXPECT_EQ(game_call<GameFn::random_range>(0), 0u);
  EXPECT_EQ(game_call<GameFn::random_range>(100), 100u);
  EXPECT_EQ(calls_of(GameFn::random_range).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::random_range)[0].arguments[0], 5u);
  EXPECT_EQ(calls_of(GameFn::random_range)[2].arguments[0], 100u);

  EXPECT_NONFATAL_FAILURE(game_call<GameFn::random_range>(7), "no draw left");
  script_random_draws({9});
  EXPECT_NONFATAL_FAILURE(game_call<GameFn::random_range>(8), "draws from 0 to n");
}

TEST_F(SpaceBench, ARecordedNeighbourShowsTheArgumentsOfEachCall) {
  const ShipRecord ship = add_ship({.kind = 4});
  fake_neighbour(GameFn::vec3_to_view_axes);
  const std::uint32_t point = allocate(12);
  game_call<GameFn::ship_set_position>(ship.address(), point);
  const std::uint32_t picture_object =
      SpacePictureObject(ship.picture_object().get()).object_pointer().get();
  const std::vector<NeighbourCall> calls = calls_of(GameFn::vec3_to_view_axes);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments[0], ship.object().address());
  EXPECT_EQ(calls[0].arguments[1], point);
  EXPECT_EQ(calls[1].arguments[0], picture_object);
  EXPECT_EQ(calls[1].arguments[1], point);
}

TEST_F(SpaceBench, TheClockIsSetForTheTest) {
  set_game_clock(0xFFFFFFF0u);
  EXPECT_EQ(game_clock(), 0xFFFFFFF0u);
}

TEST_F(SpaceBench, EveryBuiltSpaceFunctionIsBound) {
  const GameFn functions[] = {GameFn::ship_set_position,     GameFn::ship_set_angles,
                              GameFn::ship_reference_points, GameFn::ship_is_faded_out,
                              GameFn::effect_object_move,    GameFn::angles_toward_point};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
