/*
 * Covers the moment a ship is destroyed and what can delay it. ship_destroy ignores ships that are
 * missing or already gone, may run a destruction script that postpones the explosion, and
 * otherwise throws six pieces, schedules sounds, marks the ship and may hit its target with a
 * blast. ship_check_event_timer carries the postponed case: it shows the countdown texts and
 * explodes the ship once the end has passed. The tests run both functions with recorded neighbours
 * and check the ship's record, the debris list and the calls. Clock times are in units of 291 to
 * the second.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/destruction/destruction_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// Expected when a piece gets no model under the normal name nor under the default one.
constexpr AssertionFailure kNoDebrisModel = {0x4F99C8, 0x4F99B0, 0x4F99DC,
                                             0x4F99CC, 705,      0x4F9A00};
// Expected when the ship's own model has no texture entries to lend to the pieces.
constexpr AssertionFailure kNoShipFaces = {0x4F9A3D, 0x4F9A30, 0x4F9A51,
                                           0x4F9A41, 727,      0x4F9A75};
constexpr std::uint32_t kCountdownEnd = 1960;

class ShipDestroyTest : public DestructionTest {
 protected:
  void SetUp() override {
    DestructionTest::SetUp();
    fake_neighbour(GameFn::ship_update_part_visibility);
    player = add_player();
  }

  void destroy(const ShipRecord& ship) { game_call<GameFn::ship_destroy>(ship.address()); }

  // Gives the ship a destruction script; its trigger test answers `flags`
  // when `with_trigger`.
  std::uint32_t give_destruction_script(const ShipRecord& ship, bool with_trigger = false) {
    // The script goes in event slot 11, the one ship_destroy consults. Without a trigger it runs
    // unconditionally.
    const std::uint32_t entry = allocate(16);
    wr32(entry + kScriptEntryInstructions, 0x1234);
    if (with_trigger) wr32(entry + kScriptEntryTrigger, allocate(16));
    ship.event_script(11).set(entry);
    return entry;
  }

  ShipRecord player{0};
};

TEST_F(ShipDestroyTest, IgnoresMissingDestroyedAndRemovedShipsAndASecondCall) {
  const ShipRecord destroyed = add_scene_ship({.kind = kOtherKind, .flags = kShipDestroyed});
  const ShipRecord removed = add_scene_ship({.kind = kOtherKind});
  removed.removed().set(1);
  // Null, the destroyed flag and the removed mark are each enough on their own to make the call do
  // nothing.
  for (const std::uint32_t ship : {0u, destroyed.address(), removed.address()})
    game_call<GameFn::ship_destroy>(ship);
  EXPECT_TRUE(neighbour_calls().empty());

  const ShipRecord ship = add_scene_ship({.kind = kOtherKind});
  destroy(ship);
  // Forgetting the first explosion's calls lets the empty list below prove that the second call
  // did nothing.
  forget_calls();
  const std::uint32_t debris = kDebrisList.get();
  destroy(ship);
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_EQ(list_data(debris).size(), 1u);
}

TEST_F(ShipDestroyTest, ThrowsSixPiecesWithTheShipsFacesAndMarksTheShipDestroyed) {
  const ShipRecord ship = add_scene_ship(
      {.kind = kOtherKind, .position = {100.0f, 200.0f, 300.0f}, .angles = {10, 20, 30}});
  // The fixture's player has size 2, so 3 gives the scale of 1.5 checked below.
  ship.size().set(3.0f);
  ship.motion().set({4.0f, -8.0f, 0.0f});
  destroy(ship);

  const ShipDebrisRecord debris = newest_debris();
  EXPECT_EQ(list_data(kDebrisList.get()), std::vector<std::uint32_t>{debris.address()});
  EXPECT_EQ(debris.ship().get(), ship.address());
  EXPECT_EQ(debris.face_count().get(), kFaces);
  // The times are 2 * 291 and 10 * 291 units on: fading starts after two seconds and the debris
  // goes after ten.
  EXPECT_EQ(debris.fade_time().get(), static_cast<std::int32_t>(kNow + 582));
  EXPECT_EQ(debris.end_time().get(), static_cast<std::int32_t>(kNow + 2910));
  EXPECT_EQ(ship.removed().get(), 1);
  EXPECT_NE(ship.flags().get() & kShipDestroyed, 0u);
  // The world object loses its flags and is marked as changed, so the ship itself is no longer
  // shown while its pieces fly.
  EXPECT_EQ(rd32(ship.world_object().get() + kObjectFlags), 0u);
  EXPECT_EQ(rd32(ship.world_object().get() + kObjectChanges), 2u);

  EXPECT_EQ(names_of(GameFn::model_load),
            (std::vector<std::string>{"gen_pc1", "gen_pc2", "gen_pc3", "gen_pc4", "gen_pc5",
                                      "gen_pc6"}));
  ASSERT_EQ(loaded_models.size(), kDebrisPieces);
  for (std::uint32_t i = 0; i < kDebrisPieces; ++i) {
    SCOPED_TRACE(i);
    const PieceModel piece(debris.piece(i).lod_table().get());
    EXPECT_EQ(piece.distance_limit().get(), PieceModel::kDistanceLimit);
    EXPECT_EQ(piece.draw_flags().get(), kDrawFlags);
    EXPECT_EQ(piece.model().get(), loaded_models[i]);
    EXPECT_EQ(piece.model_again().get(), loaded_models[i]);
    // The pieces wear the ship's own face entries instead of a copy, so fading the debris fades
    // those entries.
    EXPECT_EQ(Model(loaded_models[i]).texture_entries().get(), faces_of(ship));
    EXPECT_EQ(debris.position(i).get(), (Vec3fValue{100.0f, 200.0f, 300.0f}));
    // Half of each draw: spins 1344 - 1380, speeds 250 + 10 + velocity / 2.
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(debris.spin(i, axis).get(), -36);
      EXPECT_EQ(debris.angle(i, axis).get(), static_cast<std::int32_t>(10 * (axis + 1)));
    }
    // By axis: 250 + 10 + 2 = 262, 250 + 10 - 4 = 256 and 250 + 10 + 0 = 260.
    EXPECT_EQ(debris.velocity(i).get(), (Vec3fValue{262.0f, 256.0f, 260.0f}));
    const SpacePictureObject flash(debris.flash(i).get());
    // The start delay is half of the last draw, 582 / 2 = 291, which is one second.
    EXPECT_EQ(flash.owner_word().get(), static_cast<std::int32_t>(kNow + 291));
    EXPECT_EQ(rd8(flash.address() + 1), 0);
    EXPECT_EQ(flash.position().get(), debris.position(i).get());
  }
  // Each piece draws its spins, its speeds, its flash's sprite file and
  // start delay, in that order.
  std::vector<std::uint32_t> draws;
  for (const NeighbourCall& call : calls_of(GameFn::random_range)) draws.push_back(call.arguments[0]);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 0; i < kDebrisPieces; ++i)
    expected.insert(expected.end(), {2688, 2688, 2688, 500, 500, 500, 3, 582});
  EXPECT_EQ(draws, expected);
  EXPECT_EQ(calls_of(GameFn::draw_object_3d).size(), kDebrisPieces);
  // Scaled by the size against the player's.
  const auto scales = calls_of(GameFn::space_scale_model_vertices);
  ASSERT_EQ(scales.size(), kDebrisPieces);
  EXPECT_EQ(std::bit_cast<float>(scales[0].arguments[1]), 1.5f);

  EXPECT_EQ(played(), std::vector<std::int32_t>{112});
  // The second numbers are two, three, four and five seconds in clock units.
  EXPECT_EQ(scheduled(), (std::vector<std::vector<std::uint32_t>>{
                             {108, 582, 0}, {109, 873, 0}, {110, 1164, 1}, {111, 1455, 0}}));
  EXPECT_EQ(names_of(GameFn::N_dbg_msg), std::vector<std::string>{"destroyed"});
  ASSERT_EQ(calls_of(GameFn::message_panel_mute).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::message_panel_mute)[0].arguments[0], ship.scene_index().get());
  // This ship has neither a target nor the 0x080000 flag, so there is no blast.
  EXPECT_TRUE(calls_of(GameFn::ship_take_hit).empty());
}

TEST_F(ShipDestroyTest, ShipsWithTheirOwnDebrisUseTheirKindsNameAndNoScaling) {
  poke_text(0x4F0000, "raider");
  // The table holds one name pointer for each kind, four bytes apart; the name found there
  // replaces gen in front of _pc1.
  wr32(0x565840 + 4 * kOtherKind, 0x4F0000);
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  destroy(add_scene_ship({.kind = kOtherKind, .flags = 0x1000}));
  EXPECT_EQ(names_of(GameFn::model_load)[0], "raider_pc1");
  EXPECT_TRUE(calls_of(GameFn::space_scale_model_vertices).empty());
  EXPECT_TRUE(calls_of(GameFn::draw_object_3d).empty());
}

TEST_F(ShipDestroyTest, AMissingModelSwitchesEveryLaterPieceToTheDefaultName) {
  // Refusing the gen names alone lets the default ones load, so the game goes on.
  refuse_model = [](const std::string& name) { return name.starts_with("gen"); };
  destroy(add_scene_ship({.kind = kOtherKind}));
  // Seven requests serve six pieces: the first piece asks twice, and its default is dflt_z, not
  // dflt_pc1. Later pieces go straight to the default names without trying gen again.
  EXPECT_EQ(names_of(GameFn::model_load),
            (std::vector<std::string>{"gen_pc1", "dflt_z", "dflt_pc2", "dflt_pc3", "dflt_pc4",
                                      "dflt_pc5", "dflt_pc6"}));
}

TEST_F(ShipDestroyTest, EndsTheGameWithoutModelsFacesOrMemory) {
  const ShipRecord ship = add_scene_ship({.kind = kOtherKind});
  arm_assertion(kNoDebrisModel);
  refuse_model = [](const std::string&) { return true; };
  expect_game_end([&] { destroy(ship); });
  expect_assertion(kNoDebrisModel);

  refuse_model = [](const std::string&) { return false; };
  const ShipRecord faceless = add_scene_ship({.kind = kOtherKind});
  // The pointer is reached through the first entry of the ship's own model list, where
  // ship_destroy looks for the faces to lend.
  Model(ModelListEntry(faceless.object().lod_table().get()).model().get()).texture_entries().set(0);
  // The fakes are reset between the two endings, so that the first one's state cannot satisfy the
  // second expectation.
  g_service_fakes = {};
  arm_assertion(kNoShipFaces);
  expect_game_end([&] { destroy(faceless); });
  expect_assertion(kNoShipFaces);

  // The failing allocation is picked by its size, first the debris record and then a piece's
  // model. Each round takes a fresh ship, because one already marked removed would be ignored
  // before allocating.
  for (const std::uint32_t bytes : {ShipDebrisRecord::kBytes, PieceModel::kBytes}) {
    const ShipRecord other = add_scene_ship({.kind = kOtherKind});
    expect_out_of_memory_end(bytes, 1, [&] { destroy(other); });
  }
}

TEST_F(ShipDestroyTest, AFadingShipShowsWholeAgainAndKeepsItsFadeRate) {
  const ShipRecord ship = add_scene_ship({.kind = kOtherKind, .fade_level = 0x2000});
  ship.fade_rate().set(7);
  const std::uint32_t faces = faces_of(ship);
  destroy(ship);
  // The debris wears these same entries, so a level left at 0x2000 would make the pieces start out
  // half faded. Level 0 shows a face whole.
  for (std::uint32_t i = 0; i < kFaces; ++i) EXPECT_EQ(rd32(faces + TextureEntry::kBytes * i + 4), 0u);
  EXPECT_EQ(ship.fade_level().get(), 0);
  // Only the level is reset; the rate is left as it was.
  EXPECT_EQ(ship.fade_rate().get(), 7);
}

TEST_F(ShipDestroyTest, TheBlastHitsTheTargetThreeTimesByHalfTheDistance) {
  struct Case {
    bool target_is_player;
    std::int32_t side, side_hit;
  };
  // A side of 6 becomes 5 and 7 becomes 1 for ships other than the player's, while the player's
  // ship takes the side unchanged; 3 passes through.
  for (const Case c : {Case{false, 6, 5}, Case{false, 7, 1}, Case{false, 3, 3}, Case{true, 6, 6},
                       Case{true, 7, 7}}) {
    SCOPED_TRACE(c.side);
    const ShipRecord target = c.target_is_player ? player : add_scene_ship({.kind = kOtherKind});
    // Flag 0x080000 together with a target is what brings the blast.
    const ShipRecord ship = add_scene_ship({.kind = kOtherKind, .flags = 0x080000});
    ship.target().set(target.address());
    fake_neighbour(GameFn::ship_reference_points, static_cast<std::uint32_t>(c.side));
    // A faked neighbour answers with a 32-bit word, so the float is handed over by its bits.
    fake_neighbour(GameFn::vec3_distance, std::bit_cast<std::uint32_t>(301.7f));
    fake_neighbour(GameFn::ship_pct_all_systems, 40u);
    fake_neighbour(GameFn::space_volume_by_distance, 77u);
    forget_calls();
    destroy(ship);
    const auto volume = calls_of(GameFn::space_volume_by_distance);
    ASSERT_EQ(volume.size(), 1u);
    // Half of 301.7 is 150.85, truncated to 150.
    EXPECT_EQ(volume[0].arguments[0], 150u);
    // The scale is 64 times the ship's percentage over its systems, here 40, so a less damaged
    // ship gives a stronger blast.
    EXPECT_EQ(volume[0].arguments[1], 64u * 40u);
    const auto hits = calls_taking({{GameFn::ship_take_hit, 3}});
    ASSERT_EQ(hits.size(), 3u);
    // The answer of space_volume_by_distance, 77, is passed on unchanged as the strength of each
    // of the three hits.
    for (const NeighbourCall& hit : hits)
      EXPECT_EQ(hit.arguments, (std::vector<std::uint32_t>{target.systems().get(),
                                                          static_cast<std::uint32_t>(c.side_hit), 77}));
    // Cutting the list to its first ship drops this round's ships and keeps the player for the
    // next round.
    ship_list().count().set(1);
  }
}

// The machine multiplies in 32 bits: a percentage of every system that came
// out of a zero sum of maxima as the x87's integer indefinite wraps.
TEST_F(ShipDestroyTest, TheBlastsScaleWrapsAsTheMachinesMultiplication) {
  // Times 64, 0x80000000 is 2^37, whose low 32 bits are 0; 0x7FFFFFFF leaves 0xFFFFFFC0 and
  // 0x02000001 leaves 0x80000040.
  for (const auto& [pct, scale] : {std::pair{0x80000000u, 0u}, std::pair{0x7FFFFFFFu, 0xFFFFFFC0u},
                                   std::pair{0x02000001u, 0x80000040u}}) {
    SCOPED_TRACE(pct);
    const ShipRecord ship = add_scene_ship({.kind = kOtherKind, .flags = 0x080000});
    ship.target().set(player.address());
    fake_neighbour(GameFn::ship_pct_all_systems, pct);
    fake_neighbour(GameFn::space_volume_by_distance, 0u);
    forget_calls();
    destroy(ship);
    const auto volume = calls_of(GameFn::space_volume_by_distance);
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_EQ(volume[0].arguments[1], scale);
    ship_list().count().set(1);
  }
}

TEST_F(ShipDestroyTest, ThePlayersShipFiresItsTargetsEventAndStepsKind9ShipsBack) {
  const ShipRecord target = add_scene_ship({.kind = kOtherKind});
  const ShipRecord staged = add_scene_ship({.kind = 9});
  player.target().set(target.address());
  // The player has a script too, but it must not run: the explosion comes at once, without a
  // countdown.
  give_destruction_script(player);
  destroy(player);
  EXPECT_EQ(calls_taking({{GameFn::ship_fire_event_script, 2}}),
            (std::vector<NeighbourCall>{{GameFn::ship_fire_event_script, {target.address(), 7}}}));
  // Of the ships in the scene, the one of kind 9 alone gets this call; the target of the other
  // kind does not.
  EXPECT_EQ(calls_taking({{GameFn::ship_update_part_visibility, 2}}),
            (std::vector<NeighbourCall>{
                {GameFn::ship_update_part_visibility, {staged.address(), 1}}}));
  EXPECT_TRUE(calls_of(GameFn::script_run).empty());
  EXPECT_NE(player.flags().get() & kShipDestroyed, 0u);
}

TEST_F(ShipDestroyTest, ADestructionScriptPostponesTheExplosionOnce) {
  struct Case {
    const char* what;
    bool player_present, raises_modes_screen, with_blocking_trigger;
    std::int32_t countdown, deferred;
    bool explodes;
  };
  // The delays are 2910 units (ten seconds) for the countdown and 1455 (five seconds) after a
  // sub-screen request. The countdown needs the player's object to lack flag 0x20; with the flag
  // set and no request raised, the ship explodes in the same call.
  for (const Case c : {
           Case{"countdown", false, false, false, static_cast<std::int32_t>(kNow + 2910), 0, false},
           Case{"sub-screen", true, true, false, 0, static_cast<std::int32_t>(kNow + 1455), false},
           Case{"at once", true, false, false, 0, 0, true},
           Case{"trigger fails", true, false, true, 0, 0, true},
       }) {
    SCOPED_TRACE(c.what);
    wr32(player.world_object().get() + kObjectFlags, c.player_present ? 0x20 : 0);
    // The answer matters only in the case with a trigger, where it keeps the script from running.
    fake_neighbour(GameFn::script_entry_evaluate, 0x4000u);
    // The request code is raised while the script runs, so ship_destroy has to look at it after
    // the script returns.
    fake_neighbour(GameFn::script_run, [&](const RecordedCall&) {
      if (c.raises_modes_screen) kScriptRequestCode.set(7);
      return 0u;
    });
    kScriptRequestCode.set(0);
    const ShipRecord ship = add_scene_ship({.kind = kOtherKind});
    give_destruction_script(ship, c.with_blocking_trigger);
    forget_calls();
    destroy(ship);
    EXPECT_EQ(calls_of(GameFn::script_run).size(), c.with_blocking_trigger ? 0u : 1u);
    // The sub-screen request is handled once even when the trigger stops the script.
    EXPECT_EQ(calls_of(GameFn::space_run_subscreen_request).size(), 1u);
    EXPECT_EQ(ship.timed_conditions().get(), c.countdown);
    EXPECT_EQ(ship.event_time().get(), c.deferred);
    EXPECT_EQ((ship.flags().get() & kShipDestroyed) != 0, c.explodes);
    // The script has run: the next call explodes.
    destroy(ship);
    EXPECT_NE(ship.flags().get() & kShipDestroyed, 0u);
    EXPECT_EQ(calls_of(GameFn::space_run_subscreen_request).size(), 1u);
    ship_list().count().set(1);
  }
}

TEST_F(ShipDestroyTest, TheCountdownShowsItsTextsAndExplodesTenSecondsLater) {
  // Without flag 0x20 on the player's object the script leads to a countdown instead of an
  // immediate explosion.
  wr32(player.world_object().get() + kObjectFlags, 0);
  // The index is the whole seconds left minus one, so the entries stand for 1 to 7 seconds. Those
  // for 2, 6 and 7 lead to the address that shows no text.
  const std::uint32_t table[] = {0x47CB13, 0x47CB27, 0x47CAD4, 0x47CAEB, 0x47CAFF, 0x47CB27,
                                 0x47CB27};
  for (std::uint32_t i = 0; i < 7; ++i) wr32(0x47CB2C + 4 * i, table[i]);
  poke_text(0x4F9B35, "three");
  poke_text(0x4F9B50, "four");
  poke_text(0x4F9B6B, "five");
  poke_text(0x4F9B86, "one");
  const ShipRecord ship = add_scene_ship({.kind = kOtherKind});
  ship.target().set(player.address());
  give_destruction_script(ship);
  destroy(ship);
  const std::int32_t end = ship.timed_conditions().get();
  ASSERT_EQ(end, static_cast<std::int32_t>(kNow + 2910));

  struct Case {
    std::int32_t left;
    const char* text;
  };
  // A text shows during the first 36 units above a whole second: 291 + 36 shows one, 291 + 37
  // nothing. Eight seconds is past the table and 36 units is less than a second, so neither shows
  // a text.
  for (const Case c : {Case{291 + 36, "one"}, Case{291 + 37, ""}, Case{291, "one"},
                       Case{2 * 291, ""}, Case{3 * 291 + 5, "three"}, Case{4 * 291, "four"},
                       Case{5 * 291 + 36, "five"}, Case{8 * 291, ""}, Case{36, ""}, Case{0, ""}}) {
    SCOPED_TRACE(c.left);
    forget_calls();
    set_game_clock(static_cast<std::uint32_t>(end - c.left));
    game_call<GameFn::ship_check_event_timer>(ship.address());
    EXPECT_EQ(names_of(GameFn::N_dbg_msg),
              *c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    // This holds for 0 units left as well: the ship survives the end itself.
    EXPECT_EQ(ship.flags().get() & kShipDestroyed, 0u);
  }
  // Once the end has passed the ship explodes, its blast hitting the
  // target, and only once.
  set_game_clock(static_cast<std::uint32_t>(end + 1));
  forget_calls();
  game_call<GameFn::ship_check_event_timer>(ship.address());
  game_call<GameFn::ship_check_event_timer>(ship.address());
  EXPECT_NE(ship.flags().get() & kShipDestroyed, 0u);
  // The ship was made without the 0x080000 flag that the blast tests set, yet an explosion after a
  // countdown hits the target. Three hits, not six, show that the second check did nothing.
  EXPECT_EQ(calls_of(GameFn::ship_take_hit).size(), 3u);
  EXPECT_EQ(list_data(kDebrisList.get()).size(), 1u);
}

}  // namespace

namespace {

using ShipDestroyDeathTest = ShipDestroyTest;

// The call exits the process with code 1, so EXPECT_EXIT runs it in a child and matches the
// message there.
TEST_F(ShipDestroyDeathTest, ACountdownEntryThatNamesNoTextGoesToTheJumpDispatcher) {
  const ShipRecord ship = add_scene_ship({.kind = kOtherKind});
  // One second and ten units left: the first entry decides.
  ship.timed_conditions().set(static_cast<std::int32_t>(kNow + 291 + 10));
  // This is one past 0x47CAFF, the address that shows the text for five: an entry must match a
  // known address exactly.
  wr32(0x47CB2C, 0x47CB00);
  EXPECT_EXIT(game_call<GameFn::ship_check_event_timer>(ship.address()),
              ::testing::ExitedWithCode(1), "jump to unknown code 0047cb00 from 0047ca4d");
}

}  // namespace
