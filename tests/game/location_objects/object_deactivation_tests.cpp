/*
 * Deactivates location objects in a simulated scene, one at a time and all at once, and checks
 * what is left of them. The tests build records in guest memory, put them on location lists, call
 * the game function and read back the lists and the recorded calls, prints, releases and frees. An
 * object that the location keeps has its walk stopped and stays whole; another one is taken off
 * the lists and freed with what it owns. Recorded calls pile up within a test, so a test that
 * deactivates repeatedly has to compare with the count before.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

constexpr std::uint32_t kLeaving = location_object_id(0x20);
// Guest addresses, not texts: prints are recorded with the address of their format first, so the
// expectations below compare these numbers.
constexpr std::uint32_t kChangesFormat = 0x50074A;
constexpr std::uint32_t kCompanionFormat = 0x500766;

class ObjectDeactivationTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Script lists are given as plain numbers in these tests; with the neighbour faked, the
    // numbers are recorded as arguments instead of being followed as pointers.
    fake_neighbour(GameFn::script_records_free);
    poke_text(kChangesFormat, "changes %x\n");
    poke_text(kCompanionFormat, "companion %x\n");
  }

  // Compares the block alone, so a free counts whatever source position it was made with.
  static bool freed(std::uint32_t block) {
    for (const FreeCall& call : g_shell_fakes.frees)
      if (call.block == block) return true;
    return false;
  }
};

TEST_F(ObjectDeactivationTest, AnObjectTheLocationKeepsOnlyStopsItsWalk) {
  for (const LocationList list :
       {LocationList::carried, LocationList::scene_112, LocationList::accompanying}) {
    SCOPED_TRACE(static_cast<int>(list));
    const std::uint32_t object = make_scene_object(kLeaving);
    const std::uint32_t sprite = give_sprite(object);
    wr32(object + kObjectChanges, 2);
    set_list(list, {object});
    // Being boxed does not keep an object, as the next test shows; the entry is here to prove that
    // a kept object is not unlinked from other lists either.
    set_list(LocationList::boxed, {object});
    // Calls of the earlier rounds are still recorded, so one more call than before is what this
    // round may add.
    const std::size_t before = neighbour_calls().size();
    game_call<GameFn::object_deactivate>(object);
    ASSERT_EQ(neighbour_calls().size(), before + 1);
    EXPECT_EQ(words(neighbour_calls().back(), 2), (std::vector<std::uint32_t>{object, 2}));
    EXPECT_EQ(neighbour_calls().back().function, GameFn::object_run_pending);
    EXPECT_EQ(rd32(object + kObjectSprite), sprite);
    EXPECT_EQ(list_of(list), (std::vector<std::uint32_t>{object}));
    EXPECT_EQ(list_of(LocationList::boxed), (std::vector<std::uint32_t>{object}));
    EXPECT_FALSE(freed(object));
    // Clears the keeping list, so that the next round's object is kept by its own list alone.
    set_list(list, {});
  }
}

TEST_F(ObjectDeactivationTest, EverythingTheObjectOwnsIsFreedInOrderAfterItsChangesAreCommitted) {
  // Shares the loaded list and the location lists with the leaving object and must be left on
  // them.
  const std::uint32_t other = make_scene_object(location_object_id(0x30));
  const std::uint32_t object = make_scene_object(kLeaving);
  const std::uint32_t sprite = give_sprite(object);
  // Two changes, which come back below as two commit steps.
  wr32(object + kObjectChanges, 2);
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  wr32(object + kObjectCompanion, companion);
  wr32(companion + kCompanionFlags, 4);
  // The numbers return in decimal among the steps: 0x111 is 273 and 0x333 is 819. No step is
  // expected for the companion's script list that is not set here.
  wr32(companion + kCompanionThresholdScripts, 0x111);
  wr32(companion + kCompanionZeroScripts, 0x333);
  const std::uint32_t entry = fixture_block(kDialogueEntryBytes);
  wr32(object + kObjectDialogues, make_list({entry}));
  // Four list fields of four bytes each, holding 0x1000 to 0x1003, which are 4096 to 4099 in the
  // steps.
  for (std::uint32_t kind = 0; kind < 4; ++kind)
    wr32(object + kObjectScripts + 4 * kind, 0x1000 + kind);
  for (const LocationList list :
       {LocationList::boxed, LocationList::talk_95, LocationList::deactivated,
        LocationList::sprites, LocationList::walkers, LocationList::every_scene,
        LocationList::deactivated_2, LocationList::timed, LocationList::placed})
    set_list(list, {other, object});

  game_call<GameFn::object_deactivate>(object);

  // Folds the recorded calls into one sequence, so that the order between different functions is
  // checked; calls of functions not named here are passed over.
  std::vector<std::string> steps;
  for (const RecordedCall& call : neighbour_calls()) {
    if (call.function == GameFn::object_run_pending) steps.push_back("stop walk");
    if (call.function == GameFn::object_commit_changes) steps.push_back("commit");
    if (call.function == GameFn::script_records_free)
      steps.push_back("scripts " + std::to_string(call.arguments[0]));
    if (call.function == GameFn::sprite_delete) steps.push_back("sprite");
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"stop walk", "commit", "commit", "scripts 273",
                                             "scripts 819", "sprite", "scripts 4096",
                                             "scripts 4097", "scripts 4098", "scripts 4099"}));
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {kChangesFormat, kLeaving}, {kCompanionFormat, kLeaving}}));
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{sprite}));
  const std::vector<FreeCall> expected_frees = {
      {entry, 0, 0}, {companion, 0x500789, 868}, {object, 0x50079E, 892}};
  std::vector<FreeCall> frees;
  // Blocks other than these three are dropped, and the entry's source position is replaced by
  // zeros: its place in the order is checked, its position is not.
  for (const FreeCall& call : g_shell_fakes.frees)
    if (call.block == entry || call.block == companion || call.block == object)
      frees.push_back(call.block == entry ? FreeCall{entry, 0, 0} : call);
  EXPECT_EQ(frees, expected_frees);
  EXPECT_EQ(list_data(rd32(kLoadedObjects)), (std::vector<std::uint32_t>{other}));
  for (const LocationList list :
       {LocationList::boxed, LocationList::talk_95, LocationList::deactivated,
        LocationList::sprites, LocationList::walkers, LocationList::every_scene,
        LocationList::deactivated_2, LocationList::timed})
    EXPECT_EQ(list_of(list), (std::vector<std::uint32_t>{other})) << static_cast<int>(list);
  // The placed objects are the owners' to change.
  EXPECT_EQ(list_of(LocationList::placed), (std::vector<std::uint32_t>{other, object}));
}

TEST_F(ObjectDeactivationTest, AnObjectWithoutSpriteNeitherStopsAWalkNorDeletesAnything) {
  const std::uint32_t object = make_scene_object(kLeaving);
  game_call<GameFn::object_deactivate>(object);
  EXPECT_TRUE(calls_of(GameFn::object_run_pending).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_delete).empty());
  EXPECT_TRUE(calls_of(GameFn::destroy_control).empty());
  EXPECT_TRUE(calls_of(GameFn::object_commit_changes).empty());
  EXPECT_TRUE(g_shell_fakes.releases.empty());
  EXPECT_TRUE(freed(object));
  // The only loaded object is gone, and the list's head is then zero.
  EXPECT_EQ(rd32(kLoadedObjects), 0u);
}

TEST_F(ObjectDeactivationTest, DeactivatingAllKeepsCarriedObjectsAndEmptiesTheLoadedList) {
  const std::uint32_t carried = make_scene_object(location_object_id(0x21));
  const std::uint32_t first = make_scene_object(kLeaving);
  const std::uint32_t second = make_scene_object(location_object_id(0x22));
  set_list(LocationList::carried, {carried});
  game_call<GameFn::objects_deactivate_all>();
  // The carried object leaves the loaded list as well, although its record is not freed and it
  // stays on the carried list.
  EXPECT_EQ(rd32(kLoadedObjects), 0u);
  EXPECT_TRUE(freed(first));
  EXPECT_TRUE(freed(second));
  EXPECT_FALSE(freed(carried));
  EXPECT_EQ(list_of(LocationList::carried), (std::vector<std::uint32_t>{carried}));
  game_call<GameFn::objects_deactivate_all>();  // nothing loaded: nothing happens
  EXPECT_EQ(list_of(LocationList::carried), (std::vector<std::uint32_t>{carried}));
}

}  // namespace
