// A ship's removal over SpaceTest's scene with every owner of what it holds
// faked: the order of the releases, the list and the kind counts, the end of
// the fight, the shared model, the player's system set and the pending
// screen updates.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Removes ships from a small scene and checks which owners are called, what is freed and what the
// list and the player's ship look like afterwards. The functions that would release a ship's parts
// are replaced by recording fakes, so the tests compare calls and arguments, not their effects.
// The fixture puts the player's ship in the list first, and each test adds other ships through a
// helper that also raises the count of their kind. Calls pile up over a test, so the recorded ones
// are cleared wherever earlier removals would blur a check.
constexpr std::uint32_t kModelKeptFormat = 0x4FCC9D;

class ShipRemoval : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn function : kOwners) fake_neighbour(function);
    // The hold byte has to be checked inside the call: it is expected to be 1 again once the
    // removal returns, so a later check could not see that it was clear.
    fake_neighbour(GameFn::space_unlock_panels, [](const RecordedCall&) {
      EXPECT_EQ(kPanelLockHold.get(), 0) << "the updates run with the hold byte clear";
      return 0u;
    });
    // Being added first, the player's ship takes slot 0, and the ships of the tests follow from
    // slot 1.
    player_ = ship({.kind = kPlayerShipKind});
  }

  // A ship of the list with its detail levels, counted in its kind.
  ShipRecord ship(const ShipPlan& plan, std::uint32_t model = 0) {
    const ShipRecord added = add_ship(plan);
    // There is room for two entries, and only the first is given a model, the one level0_model
    // reads back.
    const std::uint32_t levels = allocate(2 * ModelListEntry::kBytes);
    // Zero gives the ship a model of its own. Passing the same address for two ships makes them
    // share one.
    ModelListEntry(levels).model().set(model != 0 ? model : allocate(Model::kBytes));
    added.object().lod_table().set(levels);
    // The removal is expected to lower this count, so it must be raised for each ship added, or
    // the last ship of a kind could not be recognised.
    const GuestField<std::int32_t> count = ship_kind_count(plan.kind);
    count.set(count.get() + 1);
    return added;
  }
  static std::uint32_t level0_model(const ShipRecord& ship) {
    return ModelListEntry(ship.object().lod_table().get()).model().get();
  }
  static void remove(std::uint32_t ship) { game_call<GameFn::ship_remove_from_scene>(ship); }
  // Reads the whole table and not just the counted part, so an address left behind past the end of
  // the list would show.
  static std::vector<std::uint32_t> slots() {
    std::vector<std::uint32_t> ships;
    for (std::uint32_t i = 0; i < ShipList::kShipSlots; ++i) ships.push_back(ship_list().ship(i).get());
    return ships;
  }

  // The space_unlock_panels function is not listed because SetUp gives it a fake with a check of
  // its own.
  static constexpr GameFn kOwners[] = {
      GameFn::message_panel_unmute,     GameFn::object_deactivate,
      GameFn::ship_find_target,         GameFn::ship_select_system_profile,
      GameFn::sound_schedule_effect,    GameFn::ship_clear_systems,
      GameFn::ship_systems_shutdown,    GameFn::camera_drop_ship_shots,
      GameFn::scanner_erase_ship_marks, GameFn::sprite_instance_free,
      GameFn::ship_free_model_data,     GameFn::ship_free_hit_sprites,
      GameFn::space_free_picture_object, GameFn::sound_release,
      GameFn::ship_free_projectile_graphics, GameFn::ship_free_beam_mounts,
      GameFn::ai_free_ship_program,     GameFn::model_release,
  };
  // Holds address zero until SetUp makes the ship.
  ShipRecord player_{0};
};

TEST_F(ShipRemoval, EverythingTheShipHoldsGoesToItsOwnerInOrder) {
  // This opponent stays in the scene, so the removal neither ends the fight nor adds the calls
  // that go with it.
  const ShipRecord target = ship({.kind = 3});
  const ShipRecord leaving =
      ship({.kind = 1, .flags = kShipHasSpriteSet | kShipLoadsScreenPictures});
  // The player aims at the ship that stays, which is why no ship_find_target call is expected.
  player_.target().set(target.address());
  // The values from 0x7000 on are plain marks that tell the calls apart. They are handed to faked
  // owners, so they need not point to real records.
  leaving.world_object().set(0x7000);
  leaving.model_parts().set(0x7100);
  leaving.sound(0).set(0x7200);
  leaving.sound(1).set(0x7300);
  leaving.hit_effect().set(0x7400);
  leaving.text().set(allocate(8));
  const SpacePictureObject picture(leaving.picture_object().get());
  picture.sprite_instance().set(0x7500);
  // These values are read before the removal, since the ship's record is freed by it.
  const std::uint32_t set = leaving.systems().get();
  const std::uint32_t levels = leaving.object().lod_table().get();
  const std::uint32_t text = leaving.text().get();
  const std::uint32_t address = leaving.address();
  const std::uint32_t model = level0_model(leaving);

  remove(address);

  using Call = std::pair<GameFn, std::vector<std::uint32_t>>;
  // The order is part of the check. The second argument of space_free_picture_object is 0 because
  // this is the only ship of its kind; it is 1 when another one stays.
  const std::vector<Call> expected = {
      {GameFn::message_panel_unmute, {2}},
      {GameFn::object_deactivate, {0x7000}},
      {GameFn::ship_clear_systems, {set}},
      {GameFn::ship_systems_shutdown, {set}},
      {GameFn::camera_drop_ship_shots, {address}},
      {GameFn::scanner_erase_ship_marks, {address}},
      {GameFn::sprite_instance_free, {0x7500}},
      {GameFn::ship_free_model_data, {0x7100, 0}},
      {GameFn::ship_free_hit_sprites, {address}},
      {GameFn::space_free_picture_object, {picture.address(), 0}},
      {GameFn::space_free_picture_object, {0x7400, 0}},
      {GameFn::sound_release, {0x7200}},
      {GameFn::sound_release, {0x7300}},
      {GameFn::ship_free_projectile_graphics, {address, 0}},
      {GameFn::ship_free_beam_mounts, {address, 0}},
      {GameFn::ai_free_ship_program, {address}},
      {GameFn::model_release, {model}},
  };
  std::vector<Call> seen;
  for (const NeighbourCall& call : neighbour_calls()) {
    // A recorded call may carry more words than its function takes, so it is cut to the length of
    // the expected entry: two for space_free_picture_object, one for sound_release. A function
    // that is not expected keeps one word and still makes the lists differ.
    std::size_t words = 1;
    for (const Call& e : expected)
      if (e.first == call.function) words = e.second.size();
    seen.emplace_back(call.function, std::vector<std::uint32_t>(call.arguments.begin(),
                                                                call.arguments.begin() +
                                                                    static_cast<long>(words)));
  }
  EXPECT_EQ(seen, expected);
  // The ship's own record is expected last, after the detail levels and the text that its fields
  // point to.
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{
                                     {levels, 0, 843}, {text, 0, 869}, {address, 0, 869}}));
  EXPECT_EQ(slots(), (std::vector<std::uint32_t>{player_.address(), target.address(), 0, 0, 0,
                                                 0, 0, 0}));
  EXPECT_EQ(ship_list().count().get(), 2u);
  EXPECT_EQ(ship_kind_count(1).get(), 0);
}

TEST_F(ShipRemoval, AShipOutsideTheListOnlyLosesItsMuteBitAndANullShipNothing) {
  ship({.kind = 1});
  const ShipRecord stranger(allocate(ShipRecord::kBytes));
  stranger.scene_index().set(5);
  // The null ship comes first because the check for no calls at all only works before the
  // stranger's call is recorded.
  remove(0);
  EXPECT_TRUE(neighbour_calls().empty());

  // The stranger has a scene index but no slot. The unmute call with its index 5 is still
  // expected, while the list stays at two ships and nothing is freed.
  remove(stranger.address());

  ASSERT_EQ(neighbour_calls().size(), 1u);
  EXPECT_EQ(neighbour_calls()[0].function, GameFn::message_panel_unmute);
  EXPECT_EQ(neighbour_calls()[0].arguments[0], 5u);
  EXPECT_EQ(ship_list().count().get(), 2u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(ShipRemoval, RemovingTheLastOpponentEndsTheFightUnlessTheGameIsQuitting) {
  for (const std::uint8_t quitting : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(quitting));
    const ShipRecord opponent = ship({.kind = 1});
    // A ship flagged as a bystander does not count as an opponent, so the fight is expected to end
    // although this one is still in the scene.
    const ShipRecord bystander = ship({.kind = 6, .flags = kShipBystander});
    ship_list().selected().set(opponent.address());
    player_.target().set(opponent.address());
    player_.ai_on().set(1);
    player_.has_camera_point().set(1);
    // The values from here on differ from those at rest, so a reset can be told from a field left
    // alone.
    player_.nearest_distance().set(9.0F);
    for (std::uint32_t i = 0; i < 5; ++i) player_.flight_control(i).set(3.0F);
    wr8(kQuittingFlag, quitting);
    // Drops the calls of the bystander's removal at the end of the previous pass.
    clear_neighbour_calls();

    remove(opponent.address());

    EXPECT_EQ(ship_list().selected().get(), 0u);
    // The player's target was the ship removed, yet no search is expected, as no opponent is left
    // to find.
    EXPECT_TRUE(calls_of(GameFn::ship_find_target).empty());
    const bool rest = quitting == 0;
    EXPECT_EQ(player_.target().get(), 0u) << "no ship targets a freed one";
    EXPECT_EQ(player_.ai_on().get(), rest ? 0 : 1);
    EXPECT_EQ(player_.has_camera_point().get(), rest ? 0 : 1);
    EXPECT_EQ(player_.nearest_distance().get(), rest ? 0.0F : 9.0F);
    for (std::uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(player_.flight_control(i).get(), rest ? 0.0F : 3.0F) << i;
    // The fifth control rests at 1, unlike the four before it, which rest at 0.
    EXPECT_EQ(player_.flight_control(4).get(), rest ? 1.0F : 3.0F);
    std::vector<NeighbourCall> fight_over;
    if (rest)
      fight_over = {{GameFn::ship_select_system_profile, {0}},
                    {GameFn::sound_schedule_effect, {0, 1455, 0}}};
    EXPECT_EQ(calls_taking({{GameFn::ship_select_system_profile, 1},
                            {GameFn::sound_schedule_effect, 3}}),
              fight_over);
    // Leaves only the player's ship, so the next pass again starts with a single opponent.
    remove(bystander.address());
  }
}

TEST_F(ShipRemoval, ThePlayersTargetIsSoughtAnewOnlyWhenItWasTheShipRemoved) {
  const ShipRecord first = ship({.kind = 1});
  const ShipRecord second = ship({.kind = 1});
  const ShipRecord third = ship({.kind = 1});
  player_.target().set(second.address());

  // The ship removed is not the target. The ones behind it move down: second from slot 2 to 1 and
  // third from 3 to 2.
  remove(first.address());
  EXPECT_TRUE(calls_of(GameFn::ship_find_target).empty());
  EXPECT_EQ(player_.target().get(), second.address());

  // The search is faked, so only its call and argument are checked and not which target it would
  // pick. Third then moves from slot 2 to slot 1.
  remove(second.address());
  ASSERT_EQ(calls_of(GameFn::ship_find_target).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_find_target)[0].arguments[0], player_.address());
  EXPECT_EQ(ship_list().count().get(), 2u);
  EXPECT_EQ(ship_list().ship(1).get(), third.address());
}

TEST_F(ShipRemoval, TheKindsModelStaysUntilItsLastShipLeaves) {
  // The print is recorded by the address of its format, so the check below compares that address
  // and not this text.
  poke_text(kModelKeptFormat, "kept");
  const std::uint32_t model = allocate(Model::kBytes);
  const ShipRecord first = ship({.kind = 1}, model);
  const ShipRecord second = ship({.kind = 1}, model);
  // An opponent of another kind remains, so the fight goes on after both ships of kind 1 have
  // left.
  ship({.kind = 3});

  remove(first.address());
  EXPECT_TRUE(calls_of(GameFn::model_release).empty());
  EXPECT_EQ(g_service_fakes.prints, std::vector<std::vector<std::uint32_t>>{{kModelKeptFormat}});
  EXPECT_EQ(calls_of(GameFn::ai_free_ship_program).size(), 1u);
  // The hit sprites and the picture object are handed over even while the model stays. This also
  // makes sure there is a first call for the next line to index.
  for (const GameFn function : {GameFn::ship_free_hit_sprites, GameFn::space_free_picture_object})
    EXPECT_FALSE(calls_of(function).empty());
  EXPECT_EQ(calls_of(GameFn::space_free_picture_object)[0].arguments[1], 1u) << "kept for the kind";

  // From here on index 0 means the call made for the second ship, the last of its kind.
  clear_neighbour_calls();
  remove(second.address());
  ASSERT_EQ(calls_of(GameFn::model_release).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::model_release)[0].arguments[0], model);
  EXPECT_EQ(calls_of(GameFn::space_free_picture_object)[0].arguments[1], 0u);
  EXPECT_EQ(ship_kind_count(1).get(), 0);
}

TEST_F(ShipRemoval, ThePlayersSystemSetIsOnlyCleared) {
  ship({.kind = 1});
  // The set outlives the ship: it is cleared but not shut down, and the global pointer must still
  // name it afterwards.
  const std::uint32_t set = player_.systems().get();
  remove(player_.address());
  ASSERT_EQ(calls_of(GameFn::ship_clear_systems).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_clear_systems)[0].arguments[0], set);
  EXPECT_TRUE(calls_of(GameFn::ship_systems_shutdown).empty());
  EXPECT_EQ(kPlayerShipSystemsPointer.get(), set);
  EXPECT_TRUE(calls_of(GameFn::ship_select_system_profile).empty())
      << "the player's own removal brings nothing to rest";
}

TEST_F(ShipRemoval, PendingScreenUpdatesRunOnceWhenTheSceneShrinksEnough) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> kinds;  // after the player's ship; the first leaves
    bool updates;
    bool selection_cleared;
  };
  // The numbers left include the player's ship: kinds 8 and 1 make three ships, and two remain.
  // Two are enough for the updates only when a kind-8 ship left; when one remains, kind 1 will do
  // as well.
  const std::vector<Case> cases = {
      {"a kind-8 ship leaves two", {8, 1}, true, false},
      {"another kind leaves two", {1, 1}, false, false},
      {"a kind-8 ship leaves three", {8, 1, 1}, false, false},
      {"a ship leaves one", {1}, true, true},
  };
  // Each case first empties the scene down to the player's ship. Removing slot 1 again and again
  // works because the later ships move down into it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (ship_list().count().get() > 1) remove(ship_list().ship(1).get());
    std::vector<ShipRecord> ships;
    for (const std::uint8_t kind : c.kinds) ships.push_back(ship({.kind = kind}));
    // Calling front() or back() on an empty vector would be undefined.
    ASSERT_FALSE(ships.empty());
    // The last ship is selected and the first one leaves. With a single kind these are the same
    // ship, which is why only that case expects the selection to be cleared.
    ship_list().selected().set(ships.back().address());
    player_.target().set(ships.back().address());
    // The byte must read 1 again afterwards, whether the updates ran with it clear or did not run
    // at all.
    kPanelLockHold.set(1);
    // Emptying the scene above can itself run the updates, and those calls must not be counted for
    // this case.
    clear_neighbour_calls();

    remove(ships.front().address());

    EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), c.updates ? 1u : 0u);
    EXPECT_EQ(kPanelLockHold.get(), 1);
    EXPECT_EQ(ship_list().selected().get(), c.selection_cleared ? 0u : ships.back().address());
  }
}

TEST_F(ShipRemoval, AnExtraShipsLetterIsClearedWithIt) {
  const ShipRecord extra = ship({.kind = 10});
  // A letter other than zero is needed for the clearing to show.
  kExtraShipLetter.set('B');
  remove(extra.address());
  EXPECT_EQ(kExtraShipLetter.get(), 0);
}

}  // namespace
