// A visit's scene on a guarded heap: started from the space location's data
// through the real `location_load` and the real `object_resolve`, its ships
// removed one by one, and nothing of a removed ship kept or left allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/world_bindings.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/space_scene_start.h"

namespace {

constexpr std::int32_t kSpaceLocation = 16;
// Object id of the third ship, the one named "HAULER" below.
constexpr std::int32_t kSecondOpponent = 0x100103;

class SceneLifetime : public SpaceSceneTest {
 protected:
  // Set in the constructor so that the choice is already made when the base `SetUp` runs.
  SceneLifetime() { guarded_heap_ = true; }

  // The location record is allocated after the base set-up and becomes the current location, which
  // the scene code reads through the global pointer.
  void SetUp() override {
    SpaceSceneTest::SetUp();
    wr32(kCurrentLocation, allocate(kLocationRecordBytes));
    // Objects leave the location through their own owner; here they stay.
    fake_neighbour(GameFn::object_deactivate);
  }

  // The world functions' own bodies over the fixture's fakes.
  void use_real(GameFn function) {
    // Installs the host body bound to `function`. A function that is not among the world bindings
    // leaves the fake in place without a message, which is why the test checks that the fakes
    // recorded no calls.
    for (const GameBinding& binding : world_bindings())
      if (binding.function == function) real_.install(function, binding.host);
  }

  // Looks for three separate faults: a write past the end of a block, a write into a block already
  // released, and a release of an address that is no block.
  static void expect_no_use_after_release() {
    expect_no_heap_overruns();
    EXPECT_TRUE(written_released_heap_blocks().empty());
    EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  }

  // Kept apart from the fixture's own fakes, so that the real bodies lie over them.
  GameFunctionFakes real_;
};

// Points everything that can refer to a ship at the opponent, removes it, and expects each
// reference to be gone while what belongs to the player stays.
TEST_F(SceneLifetime, NothingOfTheSceneKeepsARemovedShip) {
  // The shot table must exist before its entries can be filled in below.
  game_call<GameFn::space_shots_alloc>();
  start_duel();
  const ShipRecord player(ship_list().player().get());
  const ShipRecord opponent(ship_list().ship(1).get());
  player.target().set(opponent.address());
  const SpaceShot at_opponent = SpaceShot(kSpaceShotTable.get() + SpaceShot::kBytes * 4);
  const SpaceShot at_player = SpaceShot(kSpaceShotTable.get() + SpaceShot::kBytes * 9);
  // Both shots come from the player; only their targets differ. Removing the opponent must
  // therefore end the shot in entry 4 and keep the one in entry 9, which takes the count in flight
  // from 2 to 1.
  for (const SpaceShot& shot : {at_opponent, at_player}) shot.in_use().set(1);
  at_opponent.target().set(opponent.address());
  at_opponent.shooter().set(player.address());
  at_player.target().set(player.address());
  at_player.shooter().set(player.address());
  kSpaceShotsInFlight.set(2);
  camera_shot(3).routine().set(0x48F000);
  camera_shot(3).subject().set(opponent.address());
  camera().shot().set(camera_shot(3).address());

  game_call<GameFn::ship_remove_from_scene>(opponent.address());

  EXPECT_EQ(at_opponent.in_use().get(), 0);
  EXPECT_EQ(at_player.in_use().get(), 1);
  EXPECT_EQ(kSpaceShotsInFlight.get(), 1);
  // The whole table is searched, not just entry 3, so a reference that was moved to another entry
  // would show as well.
  for (std::uint32_t entry = 0; entry < CameraShot::kTableEntries; ++entry)
    EXPECT_NE(camera_shot(entry).subject().get(), opponent.address()) << entry;
  EXPECT_EQ(player.target().get(), 0u);
  EXPECT_EQ(ship_list().selected().get(), 0u);
  expect_no_use_after_release();
}

// Runs a visit from resource bytes to the last release and compares the live heap blocks before
// and after, so a block left behind by any stage shows up.
TEST_F(SceneLifetime, AVisitsSceneStartsFromLocationDataAndItsShipsLeaveFreeingAll) {
  for (const auto& [address, text] :
       std::vector<std::pair<std::uint32_t, const char*>>{{kSceneInfoNameFormat, "L%d.INF"},
                                                          {kSceneIndexNameFormat, "L%d.IDX"},
                                                          {kSceneObjectsNameFormat, "L%dS%d.OBL"}})
    poke_text(address, text);
  LocationPlan plan;
  // The info list is made long enough for the duel scene's number to be a valid index.
  plan.info.resize(kDuelScene + 1);
  plan.index = {3, kDuelScene};
  plan.objects[3] = {kOpponentObject};
  // The -1 between the objects yields no ship: four entries give the three ships counted below.
  plan.objects[kDuelScene] = {kPlayerObject, -1, kOpponentObject, kSecondOpponent};
  for (auto& [name, bytes] : location_resources(kSpaceLocation, plan))
    g_resource_blobs.blobs[name] = bytes;
  // The objects are loaded already: the real resolve finds them in the list
  // of loaded objects.
  std::uint32_t loaded = 0;
  for (const SceneObjectPlan& object :
       {SceneObjectPlan{.id = kPlayerObject, .name = kPlayerClassName, .text = "Home"},
        SceneObjectPlan{.id = kOpponentObject, .name = kOpponentClassName, .text = "Rook"},
        SceneObjectPlan{.id = kSecondOpponent, .name = "HAULER", .position = {9, 9, 9}}})
    loaded = game_call<GameFn::list_push>(loaded, add_scene_object(object));
  wr32(kLoadedObjects, loaded);
  // From here on the loader and the object lookups run for real, on the resources and the object
  // list prepared above.
  use_real(GameFn::location_load);
  use_real(GameFn::object_resolve);
  use_real(GameFn::object_find);
  // Taken after all the preparation, so the objects and their list count as present before and
  // only the scene's own blocks can make a difference.
  const std::vector<std::uint32_t> before = live_heap_addresses();
  const std::uint32_t fixture_list = ship_list().address();

  start_scene(kDuelScene);

  const ShipList list = ship_list();
  ASSERT_EQ(list.count().get(), 3u);
  const ShipRecord player(list.player().get());
  EXPECT_EQ(ShipRecord(list.ship(0).get()).address(), player.address());
  EXPECT_EQ(ShipRecord(list.ship(1).get()).kind().get(), kOpponentKind);
  EXPECT_EQ(ShipRecord(list.ship(2).get()).kind().get(), 3);
  // Every ship other than the player's starts with the player as its target.
  for (std::uint32_t slot = 1; slot < 3; ++slot)
    EXPECT_EQ(ShipRecord(list.ship(slot).get()).target().get(), player.address());
  EXPECT_EQ(peek_text(ShipRecord(list.ship(1).get()).text().get()), "Rook");
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  // The recording fakes were replaced, so an empty record proves that the real functions were in
  // use.
  EXPECT_TRUE(calls_of(GameFn::location_load).empty()) << "the real one served the scenes";
  EXPECT_TRUE(calls_of(GameFn::object_resolve).empty());

  // The count is read anew on each pass because a removal shortens the list. Ships go from the
  // end, so the player in slot 0 leaves last.
  while (list.count().get() != 0)
    game_call<GameFn::ship_remove_from_scene>(list.ship(list.count().get() - 1).get());
  game_call<GameFn::space_location_free>();

  std::vector<std::uint32_t> after = live_heap_addresses();
  // Only which blocks are live matters, not their order, so both lists are sorted before the
  // comparison.
  std::vector<std::uint32_t> expected = before;
  // The set-up gave back the fixture's ship list for one of its own.
  std::sort(after.begin(), after.end());
  std::sort(expected.begin(), expected.end());
  expected.erase(std::remove(expected.begin(), expected.end(), fixture_list), expected.end());
  EXPECT_EQ(after, expected);
  // The counters by kind live outside the heap, so the block comparison would not notice one left
  // above zero.
  for (const std::uint8_t kind : {kPlayerShipKind, kOpponentKind, std::uint8_t{3}})
    EXPECT_EQ(ship_kind_count(kind).get(), 0);
  expect_no_use_after_release();
}

}  // namespace
