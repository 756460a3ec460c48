// The space test bench itself: the scene it builds, its limit of eight
// ships, its scripted random draws, and a recorded neighbour.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

// It adds nothing to SpaceTest, so the tests below see exactly the scene and helpers that the
// shared fixture gives.
class SpaceBench : public SpaceTest {};

TEST_F(SpaceBench, TheSceneHasBothScreensTheCameraThePlayersSetAndAnEmptyList) {
  EXPECT_EQ(mode7_screen().tag().get(), kMode7ScreenTag);
  EXPECT_EQ(mode7_screen().not_set_up().get(), 0u);
  // The field counts the other way round: 0 means the screen is up and 1 means it is not, so the
  // bench starts with mode 7 up and mode 9 down.
  EXPECT_EQ(mode9_screen().not_set_up().get(), 1u);
  EXPECT_NE(camera().address(), 0u);
  EXPECT_NE(kCameraShotTable.get(), 0u);
  EXPECT_EQ(player_systems().count().get(), ShipSystemSet::kPlayerSystems);
  EXPECT_EQ(player_systems().kind().get(), 2);
  EXPECT_EQ(ship_list().count().get(), 0u);
  // -1 lies outside the slots 0 to 7, so it cannot be mistaken for an entry of the list.
  EXPECT_EQ(ship_list().special_index().get(), -1);
  // A test that counts allocations may start from zero, so blocks taken for the scene must not
  // appear in this record.
  EXPECT_TRUE(g_shell_fakes.allocs.empty()) << "the bench's blocks are not the test's";
}

TEST_F(SpaceBench, EightShipsFillTheListAndANinthIsRefused) {
  std::vector<ShipRecord> ships;
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    // Slot 0 takes the player's kind and slot n takes n + 2, so the other seven ships run from
    // kind 3 to kind 9 without a repeat.
    const std::uint8_t kind = slot == 0 ? kPlayerShipKind : slot + 2;
    // Most values depend on the slot, so that a ship stored in or read from the wrong slot shows.
    // Slot 3 gets x 3.0, first angle 16387, flags 0x0306090C and fade level 0x3FFD.
    ships.push_back(add_ship({.kind = kind,
                              .position = {1.0f * slot, -2.5f, 0.125f},
                              .angles = {16384u + slot, 0xFFFFFFFFu, 7u},
                              .flags = 0x01020304u * slot,
                              .fade_level = 0x4000 - slot}));
  }
  // The refusal is an exception, and the count checked below must still be 8 after it.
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
    // Byte 0 is the lowest byte of the flags and byte 3 the highest. For slots up to 7 nothing
    // carries from one byte to the next: slot 7 has the flags 0x070E151C, so byte 0 is 28 and byte
    // 3 is 7.
    EXPECT_EQ(ship.flag_byte(0).get(), 4 * slot);
    EXPECT_EQ(ship.flag_byte(3).get(), slot);
    EXPECT_EQ(ship.fade_level().get(), static_cast<std::int32_t>(0x4000 - slot));
    EXPECT_EQ(ship.position().get(), (Vec3fValue{1.0f * slot, -2.5f, 0.125f}));
    EXPECT_EQ(ship.angles().angle(0).get(), 16384u + slot);

    // The pointer field must lead back to the object embedded in the same ship record, so that
    // both ways of reaching it give one object.
    const Object3D object(ship.object_pointer().get());
    EXPECT_EQ(object.address(), ship.object().address());
    EXPECT_EQ(object.position().get(), engine_from_world(ship.position().get()));
    // The object holds its angles reduced to 14 bits: 16384 + 3 becomes 3, and the pitch
    // 0xFFFFFFFF becomes 0x3FFF. The ship's own angle, checked above, keeps its full value.
    EXPECT_EQ(object.heading().get(), static_cast<std::int32_t>(slot));
    EXPECT_EQ(object.pitch().get(), 0x3FFF);
    // The picture object is a second record with an Object3D of its own, and its pointer must lead
    // to that one and not to the ship's.
    const SpacePictureObject picture(ship.picture_object().get());
    EXPECT_EQ(picture.object_pointer().get(), picture.object().address());

    const ShipSystemSet systems(ship.systems().get());
    EXPECT_EQ(systems.owner().get(), ship.address());
    // The ship in slot 0 uses the set that the bench made with the scene. The others have sets of
    // their own, with the count for other ships and the ship's kind.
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
  // The second call adds to the first one's draws instead of replacing them, so the answers come
  // as 3, 0, 100.
  script_random_draws({3, 0});
  script_random_draws({100});
  EXPECT_EQ(game_call<GameFn::random_range>(5), 3u);
  // The argument is the limit, and the limit itself may be drawn: 0 leaves 0 as the only valid
  // draw, and 100 may answer 100 below.
  EXPECT_EQ(game_call<GameFn::random_range>(0), 0u);
  EXPECT_EQ(game_call<GameFn::random_range>(100), 100u);
  EXPECT_EQ(calls_of(GameFn::random_range).size(), 3u);
  // The record keeps the limit that was passed, so a test can check the range the code asked for
  // as well as what it did with the answer.
  EXPECT_EQ(calls_of(GameFn::random_range)[0].arguments[0], 5u);
  EXPECT_EQ(calls_of(GameFn::random_range)[2].arguments[0], 100u);

  // The three draws are used up. That is reported as a test failure, which the macro catches; it
  // passes only if the failure's text contains the given words.
  EXPECT_NONFATAL_FAILURE(game_call<GameFn::random_range>(7), "no draw left");
  // 9 is above the limit 8 used below. Queuing it is accepted, and the failure comes when the draw
  // is asked for.
  script_random_draws({9});
  EXPECT_NONFATAL_FAILURE(game_call<GameFn::random_range>(8), "draws from 0 to n");
}

TEST_F(SpaceBench, ARecordedNeighbourShowsTheArgumentsOfEachCall) {
  const ShipRecord ship = add_ship({.kind = 4});
  fake_neighbour(GameFn::vec3_to_view_axes);
  // Twelve bytes hold the three floats of a point. They are not filled in, since the test compares
  // addresses and not coordinates.
  const std::uint32_t point = allocate(12);
  game_call<GameFn::ship_set_position>(ship.address(), point);
  const std::uint32_t picture_object =
      SpacePictureObject(ship.picture_object().get()).object_pointer().get();
  const std::vector<NeighbourCall> calls = calls_of(GameFn::vec3_to_view_axes);
  // This is an assertion because the lines below index both calls. The first call is for the
  // ship's own object and the second for the picture's object, both with the same point.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments[0], ship.object().address());
  EXPECT_EQ(calls[0].arguments[1], point);
  EXPECT_EQ(calls[1].arguments[0], picture_object);
  EXPECT_EQ(calls[1].arguments[1], point);
}

TEST_F(SpaceBench, TheClockIsSetForTheTest) {
  // The value lies 16 below the wrap of a 32-bit counter, and it must come back unchanged, with no
  // sign applied.
  set_game_clock(0xFFFFFFF0u);
  EXPECT_EQ(game_clock(), 0xFFFFFFF0u);
}

TEST_F(SpaceBench, EveryBuiltSpaceFunctionIsBound) {
  // The list is kept by hand: a function that is not named here is not checked.
  const GameFn functions[] = {GameFn::ship_set_position,     GameFn::ship_set_angles,
                              GameFn::ship_reference_points, GameFn::ship_is_faded_out,
                              GameFn::effect_object_move,    GameFn::angles_toward_point,
                              GameFn::ship_systems_startup,
                              GameFn::ship_systems_shutdown,
                              GameFn::ship_reset_player_systems,
                              GameFn::ship_init_regulators,
                              GameFn::ship_reset_system_state,
                              GameFn::ship_setup_systems,
                              GameFn::ship_clear_systems,
                              GameFn::link_ship_systems,
                              GameFn::unlink_ship_systems,
                              GameFn::system_list_lower_auto_target,
                              GameFn::system_list_set_auto_target,
                              GameFn::system_list_auto_target_from_value,
                              GameFn::ship_init_auto_targets,
                              GameFn::ship_restore_all_systems,
                              GameFn::auto_target_handler_01,
                              GameFn::auto_target_handler_02,
                              GameFn::auto_target_handler_03,
                              GameFn::auto_target_handler_04,
                              GameFn::auto_target_handler_05,
                              GameFn::auto_target_handler_06,
                              GameFn::auto_target_handler_07,
                              GameFn::auto_target_handler_08,
                              GameFn::auto_target_handler_09,
                              GameFn::auto_target_handler_10,
                              GameFn::auto_target_handler_11,
                              GameFn::ship_set_system_levels,
                              GameFn::ship_average_system_level,
                              GameFn::ship_set_system_level,
                              GameFn::ship_get_system_level,
                              GameFn::ship_list_leveled_systems,
                              GameFn::ship_system_pct,
                              GameFn::ship_overall_rating,
                              GameFn::ship_weighted_pct_systems_8_12,
                              GameFn::ship_max_pct_systems_24_26,
                              GameFn::ship_combined_rating,
                              GameFn::ship_play_system_hit_sound,
                              GameFn::ship_pct_systems_0_5,
                              GameFn::ship_pct_systems_17_19,
                              GameFn::ship_pct_systems_8_11,
                              GameFn::ship_pct_systems_15_16,
                              GameFn::ship_pct_systems_0_7,
                              GameFn::ship_pct_systems_32_34,
                              GameFn::ship_pct_systems_13_18,
                              GameFn::ship_pct_systems_27_31,
                              GameFn::ship_pct_systems_8_12,
                              GameFn::ship_pct_all_systems,
                              GameFn::ship_apply_regulators,
                              GameFn::ship_scale_systems,
                              GameFn::ship_set_system_values,
                              GameFn::ship_set_system_level_values,
                              GameFn::ship_systems_free_array,
                              GameFn::system_list_pick_weighted,
                              GameFn::system_array_clear_flags,
                              GameFn::system_list_collect_kind,
                              GameFn::ship_systems_clear_flags,
                              GameFn::ship_category1_output};
  // Comparing names with an empty list, rather than a count with zero, makes a failure print which
  // functions lack a binding.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
