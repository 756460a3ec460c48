// The steps of an object update, each reached through the map at its own
// address: their effects on the object's flags, the location's lists, the
// panel's item row and the placement record, as one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_op_test.h"

namespace {

// An object at home in the test's scene, and one whose home is scene 7.
constexpr std::int32_t kHomeThing = 0x30501;
// The scene digit is what separates this id from kHomeThing: 0x30701 against 0x30501. Putting it
// down must leave a placement record, while putting down the home thing must remove one.
constexpr std::int32_t kAwayThing = 0x30701;
constexpr std::int32_t kCharacter = 4;

using Lists = std::vector<LocationList>;

// Cases are filled by position, so a new field shifts every row of the table below. The name also
// becomes the test's name, so it must be unique and hold only letters, digits and underscores.
struct StepCase {
  std::string name;
  GameFn step;
  std::int32_t id;
  std::uint32_t flags;
  Lists lists_before;
  std::int32_t record_before;  // -1: none
  std::uint32_t flags_after;
  Lists lists_after;
  std::int32_t record_after;
  std::int32_t panel_added, panel_removed;  // ids, -1 none
  // An exact count, so a step that sets up the sprite twice fails as surely as one that forgets
  // it.
  std::size_t sprite_setups;
  friend void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }
};

constexpr std::uint32_t kPresentCarried = kObjectPresent | kObjectCarried;
// Every case checks all of these lists, not just the ones it names, so a step that puts the object
// in an unexpected list fails. A list named in lists_after but absent here would go unchecked.
const Lists kLists = {LocationList::carried,  LocationList::placed,
                      LocationList::waiting,  LocationList::accompanying,
                      LocationList::every_scene, LocationList::timed,
                      LocationList::area_objects, LocationList::scene_112};

class ObjectUpdateSteps : public ObjectOpTest,
                          public ::testing::WithParamInterface<StepCase> {};

TEST_P(ObjectUpdateSteps, ChangeFlagsListsPanelAndPlacementRecord) {
  const StepCase& c = GetParam();
  const std::uint32_t object = make_op_object(c.id, c.flags);
  for (const LocationList list : c.lists_before) set_list(list, {object});
  if (c.record_before != -1) game_call<GameFn::object_ext8_add>(object, c.record_before);
  // Adding the record above runs game code, so the call log is emptied here; the panel and sprite
  // checks below then count only what the step itself calls.
  clear_neighbour_calls();

  // The step is a run-time value from the table, so it cannot be the template argument that
  // game_call takes and is called by its address instead.
  game_call_address(guest_address_of(c.step), object);

  // The whole word is compared, so unrelated bits must survive: withdraw_not_carried starts with
  // kObjectPresent plus 0x100 and must end with 0x100 alone.
  EXPECT_EQ(rd32(object + kObjectFlags), c.flags_after);
  for (const LocationList list : kLists) {
    // A listed object must be the list's sole entry, so a second insertion of the same object
    // fails too; an unlisted one must leave the list empty.
    const bool listed = std::find(c.lists_after.begin(), c.lists_after.end(), list) !=
                        c.lists_after.end();
    EXPECT_EQ(objects_in(list), listed ? std::vector<std::uint32_t>{object}
                                       : std::vector<std::uint32_t>{})
        << "list at +" << location_list(list);
  }
  EXPECT_EQ(placement_record(object), c.record_after);
  // Turns -1 into an empty vector, meaning no call at all, and any other id into exactly one call
  // with that id. One comparison thus checks both the number of calls and their argument.
  const auto ids = [](std::int32_t id) {
    return id == -1 ? std::vector<std::uint32_t>{}
                    : std::vector<std::uint32_t>{static_cast<std::uint32_t>(id)};
  };
  EXPECT_EQ(first_arguments(GameFn::panel_add_item), ids(c.panel_added));
  EXPECT_EQ(first_arguments(GameFn::panel_remove_item), ids(c.panel_removed));
  EXPECT_EQ(calls_of(GameFn::object_setup_sprite).size(), c.sprite_setups);
}

// The rows come in pairs that differ in one condition. At home, put_down turns record 9 into -1;
// away from home it turns -1 into kOpScene. An object already carried makes take do nothing:
// flags, record 9, panel and sprite all stay as they were. The character rows expect no sprite
// setup and no flag change, only moves between lists.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectUpdateSteps,
    ::testing::Values(
        StepCase{"take", GameFn::object_take_into_panel, kHomeThing, 0, {}, 9, kPresentCarried,
                 {LocationList::carried}, -1, kHomeThing, -1, 1},
        StepCase{"take_when_carried", GameFn::object_take_into_panel, kHomeThing,
                 kObjectCarried, {}, 9, kObjectCarried, {}, 9, -1, -1, 0},
        StepCase{"put_down_at_home", GameFn::object_put_down, kHomeThing, kPresentCarried,
                 {LocationList::carried}, 9, kObjectPresent, {}, -1, -1, kHomeThing, 1},
        StepCase{"put_down_away_from_home", GameFn::object_put_down, kAwayThing,
                 kPresentCarried, {LocationList::carried}, -1, kObjectPresent, {}, kOpScene, -1,
                 kAwayThing, 1},
        StepCase{"set_present", GameFn::object_set_flag_20, kHomeThing, 0, {}, -1,
                 kObjectPresent, {}, -1, -1, -1, 1},
        StepCase{"withdraw_carried", GameFn::object_withdraw, kHomeThing, kPresentCarried,
                 {LocationList::timed, LocationList::area_objects, LocationList::scene_112,
                  LocationList::carried},
                 -1, 0, {LocationList::carried}, -1, -1, kHomeThing, 1},
        StepCase{"withdraw_not_carried", GameFn::object_withdraw, kHomeThing,
                 kObjectPresent | 0x100, {LocationList::timed}, -1, 0x100, {}, -1, -1, -1, 1},
        StepCase{"show_thing", GameFn::object_show, kHomeThing, 0, {LocationList::every_scene},
                 -1, kObjectAccompanying, {}, -1, -1, -1, 1},
        StepCase{"show_character", GameFn::object_show, kCharacter, 0,
                 {LocationList::every_scene}, -1, 0, {LocationList::placed}, -1, -1, -1, 0},
        StepCase{"show_character_not_waiting", GameFn::object_show, kCharacter, 0, {}, -1, 0,
                 {}, -1, -1, -1, 0},
        StepCase{"hide_thing", GameFn::object_hide, kHomeThing, kObjectAccompanying,
                 {LocationList::placed}, -1, 0,
                 {LocationList::placed, LocationList::every_scene}, -1, -1, -1, 1},
        StepCase{"hide_character", GameFn::object_hide, kCharacter, 0, {LocationList::waiting},
                 -1, 0, {LocationList::waiting, LocationList::every_scene}, -1, -1, -1, 0},
        StepCase{"hide_placed_character", GameFn::object_hide, kCharacter, 0,
                 {LocationList::placed}, -1, 0, {LocationList::every_scene}, -1, -1, -1, 0},
        StepCase{"hide_unlisted", GameFn::object_hide, kHomeThing, 0, {}, -1, 0, {}, -1, -1, -1,
                 1}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return param.param.name; });

TEST_F(ObjectOpTest, StopMovingEndsTheWalkOfAShownObjectOnly) {
  const std::uint32_t walker = make_op_object(kCharacter);
  const std::uint32_t sprite = give_sprite(walker);
  const std::uint32_t hotspot = make_op_object(kHomeThing);
  // This object has a sprite too, but one given with 0, so it stands for the case where a sprite
  // exists and still no walk is to be ended.
  give_sprite(hotspot, 0);
  const std::uint32_t bare = make_op_object(kAwayThing);
  // All three objects go through the same call before anything is checked, so the single cancel
  // found below also proves that the other two caused none.
  for (const std::uint32_t object : {walker, hotspot, bare})
    game_call_address(guest_address_of(GameFn::object_stop_moving), object);
  const std::vector<NeighbourCall> cancels = calls_of(GameFn::object_run_pending);
  // An assertion that ends the test, since the next lines index the first entry and must not run
  // on an empty vector.
  ASSERT_EQ(cancels.size(), 1u) << "only the shown walker";
  EXPECT_EQ(cancels[0].arguments[0], walker);
  EXPECT_EQ(cancels[0].arguments[1], 2u);
  // The path is freed by the sprite's address, not the object's, and the exact vector shows that
  // the hotspot's sprite is left alone.
  EXPECT_EQ(first_arguments(GameFn::sprite_free_path), std::vector<std::uint32_t>{sprite});
}

}  // namespace
