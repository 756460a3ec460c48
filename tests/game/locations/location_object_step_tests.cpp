// The per-pass step of the location's objects over faked walk areas,
// sprites, actions and the player character's refresh: area triggers once
// per arrival, the hand-over of the player character, the condition states
// with their regain, and the return of characters able to act again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/game_clock.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_objects_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

// Every test runs at this clock value. It is large enough that the crossing times derived from it
// do not wrap below zero, and it is also the stamp expected in a companion after a regain.
constexpr std::uint32_t kClock = 100000;
// The last crossing time that lets a point be regained, and the first that
// does not (15 seconds of the clock).
constexpr std::uint32_t kDue = kClock - 4365 - 1;
// Exactly 4365 ticks have passed for this one (100000 - 95635) and 4366 for kDue (100000 - 95634),
// so together they pin the comparison as strictly more than 4365.
constexpr std::uint32_t kNotDue = kClock - 4365;
constexpr std::int8_t kView = 3;
// The values stand in the order maximum, current, critical. Here 30 lies above the critical 10 and
// below the maximum 50, which the step marks as state 1.
constexpr Condition kAble = {50, 30, 10};
// The current value 5 is below the critical 10 but not below zero: enough to make the player
// character hand over, without being the separate case of a negative value.
constexpr Condition kUnable = {50, 5, 10};

// Fixture for running one pass with its neighbours faked. The fakes answer from areas_ and
// walking_, and the two hooks let a test change guest memory in the middle of a pass, at the
// moment an action or a refresh is called.
class LocationObjectStep : public LocationObjectsTest {
 protected:
  void SetUp() override {
    LocationObjectsTest::SetUp();
    wr32(kGameClock, kClock);
    wr32(kTestLocation + kLocationScene, static_cast<std::uint32_t>(kView));
    // The step passes the address of the object's walk-area field as the fourth argument, so
    // subtracting the field's offset gives back the object, the key of areas_. The area is written
    // through that address as well as being reported by the return value. An object entered with
    // area -1 is found in the map and answers 1, with 0xFFFFFFFF written.
    fake_neighbour(GameFn::locate_walk_area, [this](const RecordedCall& call) {
      const std::uint32_t object = call.arguments[3] - kObjectWalkArea;
      const auto area = areas_.find(object);
      wr32(call.arguments[3], area == areas_.end() ? 0xFFFFFFFFu : area->second);
      return area == areas_.end() ? 0u : 1u;
    });
    // The argument is a sprite address and not an object, so walking_ must hold sprites.
    fake_neighbour(GameFn::sprite_is_walking, [this](const RecordedCall& call) {
      return walking_.contains(call.arguments[0]) ? 1u : 0u;
    });
    fake_neighbour(GameFn::sprite_mark_script_done);
    fake_neighbour(GameFn::sprite_clear_done_flags);
    // The hook is tested first because calling an empty std::function throws, and most tests leave
    // it unset.
    fake_neighbour(GameFn::object_do_action, [this](const RecordedCall&) {
      if (on_action_) on_action_();
      return 0u;
    });
    fake_neighbour(GameFn::refresh_location_objects, [this](const RecordedCall&) {
      if (on_refresh_) on_refresh_();
      return 0u;
    });
    fake_neighbour(GameFn::object_ext4_get);
    // Activation moves the object from the waiting list to the placed one.
    fake_neighbour(GameFn::object_activate, [](const RecordedCall& call) {
      // The lists really change here, while the step is still going through them. A fake that only
      // recorded the call would leave the object waiting and hide whether the pass copes with the
      // change.
      location_list_drop(LocationList::waiting, call.arguments[0]);
      location_list_add(LocationList::placed, call.arguments[0]);
      return 0u;
    });
    // With an able actor in view by default, tests that are not about the hand-over cause no
    // refresh by accident.
    player_ = make_character(1, kAble, kCharacterFlag, kView);
    make_actor(player_);
  }

  // Writes the actor's record and id together, as they must agree. Passing 0 means no actor: the
  // record becomes 0 and the id 0xFFFFFFFF.
  static void make_actor(std::uint32_t object) {
    wr32(kTestLocation + kLocationActorRecord, object);
    wr32(kTestLocation + kLocationActor, object == 0 ? 0xFFFFFFFFu : rd32(object + kObjectId));
  }

  // A character in view whose walk area is not known yet, with a sprite
  // (walking when asked) that enters area `area` when looked up.
  std::uint32_t make_walker(std::int32_t id, std::int32_t area, bool walks = true) {
    const std::uint32_t object = make_character(id, kAble, kCharacterFlag, kView);
    // The unknown area -1 is what makes the step look the area up; an object whose area is already
    // set is not looked up again.
    wr32(object + kObjectWalkArea, 0xFFFFFFFFu);
    const std::uint32_t sprite = fixture_block(184);
    wr32(object + kObjectSprite, sprite);
    // A nonzero state is needed for the sprite to count as one. With 0 the same field is taken for
    // a hotspot control and no trigger fires.
    wr32(object + kObjectSpriteState, 1);
    if (walks) walking_.insert(sprite);
    areas_[object] = area;
    return object;
  }
  // A trigger keeps its area in the same field in which a walker's found area is stored; the two
  // values are matched against each other.
  std::uint32_t make_trigger_object(std::int32_t id, std::int32_t area) {
    const std::uint32_t object = make_object(id);
    wr32(object + kObjectWalkArea, static_cast<std::uint32_t>(area));
    return object;
  }

  void step() { game_call<GameFn::step_location_objects>(); }

  // The trigger work of the pass: sprite marks and actions, in order.
  std::vector<RecordedCall> trigger_calls() const {
    // The calls of all three functions come back in one sequence, so the tests can check how marks
    // and actions interleave and not just how many there were.
    return calls_among(
        {GameFn::sprite_mark_script_done, GameFn::object_do_action, GameFn::sprite_clear_done_flags});
  }
  // The walker is named by its id in the third word, while the trigger is given by address in the
  // first. The last three words are expected to be 0xFFFFFFFF.
  static RecordedCall action(std::uint32_t trigger, std::int32_t id) {
    return {GameFn::object_do_action,
            {trigger, 0, static_cast<std::uint32_t>(id), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
  }
  // Reads the sprite from the object at the time of the call, so expectations must be built while
  // the object still has its sprite.
  RecordedCall sprite_call(GameFn function, std::uint32_t object) const {
    return {function, {rd32(object + kObjectSprite)}};
  }
  // Only the first argument word of the sprite flag calls is compared.
  std::vector<RecordedCall> trimmed(std::vector<RecordedCall> calls) const {
    // Actions keep all six words because each of them is checked; the flag calls are cut to the
    // sprite address.
    for (RecordedCall& call : calls)
      if (call.function != GameFn::object_do_action) call.arguments.resize(1);
    return calls;
  }

  std::uint32_t player_ = 0;
  // Object address to the area number that the faked lookup will give; objects not entered lie in
  // no area.
  std::map<std::uint32_t, std::uint32_t> areas_;
  // Sprite addresses, not object addresses, of those that answer as walking.
  std::set<std::uint32_t> walking_;
  std::function<void()> on_action_;
  std::function<void()> on_refresh_;
};

class LocationObjectBindings : public GuestMachineTest {};

TEST_F(LocationObjectBindings, TheStepAndTheRefreshAreBound) {
  // The helper returns the names of functions without a binding, so a failure shows which of the
  // two is missing.
  const GameFn functions[] = {GameFn::step_location_objects, GameFn::refresh_location_objects};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// The walker arrives in area 7, so triggers 20 and 22 fire in list order and 21, in area 8, is
// skipped. Each action has its own pair of sprite calls around it, mark before and clear after,
// instead of one pair around the whole series.
TEST_F(LocationObjectStep, TheTriggersOfTheAreaFireOncePerArrivalWhileTheObjectWalks) {
  const std::uint32_t walker = make_walker(5, 7);
  const std::uint32_t first = make_trigger_object(20, 7);
  const std::uint32_t elsewhere = make_trigger_object(21, 8);
  const std::uint32_t second = make_trigger_object(22, 7);
  set_list(LocationList::placed, {walker});
  set_list(LocationList::area_objects, {first, elsewhere, second});

  step();
  const std::vector<RecordedCall> fired = {
      sprite_call(GameFn::sprite_mark_script_done, walker), action(first, 5),
      sprite_call(GameFn::sprite_clear_done_flags, walker), sprite_call(GameFn::sprite_mark_script_done, walker),
      action(second, 5), sprite_call(GameFn::sprite_clear_done_flags, walker)};
  EXPECT_EQ(trimmed(trigger_calls()), fired);
  // The found area stays in the object, and this is what keeps the next pass from firing the same
  // triggers.
  EXPECT_EQ(rds32(walker + kObjectWalkArea), 7);
  // The walker stays the actor; it can act, so the player character is not
  // asked for again.
  EXPECT_EQ(rd32(kTestLocation + kLocationActor), 5u);
  EXPECT_EQ(rd32(kTestLocation + kLocationActorRecord), walker);
  EXPECT_TRUE(calls_of(GameFn::refresh_location_objects).empty());

  clear_neighbour_calls();
  step();
  // The area is 7 and no longer -1, so the second pass neither looks it up nor visits the
  // triggers, though the walker is still walking.
  EXPECT_TRUE(calls_of(GameFn::locate_walk_area).empty());
  EXPECT_TRUE(trigger_calls().empty());

  // Moving on, the scene update forgets the area: the next arrival fires again.
  wr32(walker + kObjectWalkArea, 0xFFFFFFFFu);
  step();
  EXPECT_EQ(trimmed(trigger_calls()), fired);
}

// Two walkers and two triggers would give twelve calls. The pending rebuild ends each walker's
// series right after its first action, so the second trigger and even the closing
// sprite_clear_done_flags are left out. The follower still gets its own first trigger, which shows
// that the pass goes on to the next object.
TEST_F(LocationObjectStep, AChangeOfLocationStopsTheTriggersOfThatObjectOnly) {
  const std::uint32_t walker = make_walker(5, 7);
  const std::uint32_t follower = make_walker(6, 7);
  const std::uint32_t first = make_trigger_object(20, 7);
  const std::uint32_t second = make_trigger_object(22, 7);
  set_list(LocationList::placed, {walker, follower});
  set_list(LocationList::area_objects, {first, second});
  // Written from inside the action, as a script that changes the location would do it; set before
  // the step, it would not show that the flag is looked at after an action.
  on_action_ = [] { wr8(kTestLocation + kLocationRebuildPending, 1); };

  step();
  EXPECT_EQ(trimmed(trigger_calls()),
            (std::vector<RecordedCall>{sprite_call(GameFn::sprite_mark_script_done, walker), action(first, 5),
                                       sprite_call(GameFn::sprite_mark_script_done, follower),
                                       action(first, 6)}));
}

TEST_F(LocationObjectStep, NoTriggerFiresForAnObjectStandingStillWithoutSpriteOrOutsideEveryArea) {
  const std::uint32_t trigger = make_trigger_object(20, 7);
  set_list(LocationList::area_objects, {trigger});
  const std::uint32_t standing = make_walker(5, 7, false);
  const std::uint32_t outside = make_walker(6, -1);
  const std::uint32_t without_sprite = make_walker(7, 7);
  // The sprite made for this walker stays in walking_, but the object no longer points to it, so
  // the missing sprite alone must stop the trigger.
  wr32(without_sprite + kObjectSprite, 0);
  // A hotspot control where the sprite would be: it never walks.
  const std::uint32_t hotspot = make_walker(8, 7);
  wr32(hotspot + kObjectSpriteState, 0);
  set_list(LocationList::placed, {standing, outside, without_sprite, hotspot});

  step();
  // All four are looked up: the search for the area does not depend on a sprite or on walking,
  // only the firing does. The standing object therefore has area 7 stored although nothing fired
  // for it.
  EXPECT_EQ(calls_of(GameFn::locate_walk_area).size(), 4u);
  EXPECT_EQ(rds32(standing + kObjectWalkArea), 7);
  EXPECT_EQ(rds32(outside + kObjectWalkArea), -1);
  EXPECT_TRUE(trigger_calls().empty());
}

TEST_F(LocationObjectStep, ThePlacedListIsLookedUpAnewAfterEveryObject) {
  const std::uint32_t walker = make_walker(5, 7);
  const std::uint32_t newcomer = make_walker(6, 9);
  set_list(LocationList::placed, {walker});
  set_list(LocationList::area_objects, {make_trigger_object(20, 7)});
  // The list is replaced while the walker is being handled. A pass that kept to the old one-entry
  // list would end there and miss the newcomer. Area 9 holds no trigger, so the newcomer does not
  // run this hook again.
  on_action_ = [&] { set_list(LocationList::placed, {walker, newcomer}); };

  step();
  const auto lookups = calls_of(GameFn::locate_walk_area);
  ASSERT_EQ(lookups.size(), 2u);
  EXPECT_EQ(lookups[1].arguments[3], newcomer + kObjectWalkArea);
  EXPECT_EQ(lookups[1].arguments[0], 2u);
}

// The refresh is asked for when the actor is missing, is no character, is in another view or is
// unable to act. The counts also show a later check in the same pass: if there is still no actor
// after the first refresh, a second follows, while an unfit actor that stays in place causes only
// one.
TEST_F(LocationObjectStep, APlayerCharacterThatCannotGoOnHandsOver) {
  struct Case {
    const char* name;
    Condition condition;
    std::uint8_t flags;
    std::int8_t view;
    bool actor;
    // What the refresh leaves as the actor: nothing changed, or an able
    // character in view.
    bool refresh_finds_one;
    std::size_t refreshes;
  };
  const Case cases[] = {
      {"able and in view", kAble, kCharacterFlag, kView, true, true, 0},
      {"no actor", kAble, kCharacterFlag, kView, false, true, 1},
      {"no character", kAble, 0, kView, true, true, 1},
      {"in another view", kAble, kCharacterFlag, kView + 1, true, true, 1},
      {"unable to act", kUnable, kCharacterFlag, kView, true, true, 1},
      {"no actor and none found", kAble, kCharacterFlag, kView, false, false, 2},
      {"in another view and still there", kAble, kCharacterFlag, kView + 1, true, false, 1},
      {"unable and none found", kUnable, kCharacterFlag, kView, true, false, 1},
  };
  // Able and in view, so once the refresh makes it the actor no further refresh is due.
  const std::uint32_t replacement = make_character(2, kAble, kCharacterFlag, kView);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    clear_neighbour_calls();
    const std::uint32_t actor = make_character(1, test.condition, test.flags, test.view);
    make_actor(test.actor ? actor : 0);
    // Set anew in each round, because it reads the case in hand by reference. When the case finds
    // nobody, the actor is left exactly as it was before the refresh.
    on_refresh_ = [&] {
      if (test.refresh_finds_one) make_actor(replacement);
    };
    step();
    const auto refreshes = calls_of(GameFn::refresh_location_objects);
    EXPECT_EQ(refreshes.size(), test.refreshes);
    for (const RecordedCall& call : refreshes) EXPECT_EQ(call.arguments[0], 1u);
  }
}

// The state follows from the value before any regain: 0 at or above the maximum, 1 between
// critical and maximum, 2 from zero up to the critical level, 3 below zero. With {50, 0, 0} due,
// the state is 2 although the value ends at 1. The done mark is cleared only when the new value
// passes the critical level: 1 is above 0, but 3 + 1 = 4 is still not above 5.
TEST_F(LocationObjectStep, ThePlacedObjectsConditionStateAndRegain) {
  struct Case {
    const char* name;
    Condition condition;
    std::uint32_t crossed;
    std::uint8_t state;
    std::int8_t current;  // after the step
    bool stamped;
    std::uint8_t done;  // the companion's mark of its critical stage, set to 1 before
  };
  const Case cases[] = {
      {"at the maximum", {50, 50, 10}, kDue, 0, 50, false, 1},
      {"above the maximum", {50, 60, 10}, kDue, 0, 60, false, 1},
      {"below the maximum", {50, 49, 10}, kDue, 1, 49, false, 1},
      {"at the critical level 0, due", {50, 0, 0}, kDue, 2, 1, true, 0},
      {"at the critical level 0, not due", {50, 0, 0}, kNotDue, 2, 0, false, 1},
      {"below the critical level, due", {50, 3, 5}, kDue, 2, 4, true, 1},
      {"below 0", {50, -1, 5}, kDue, 3, -1, false, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::uint32_t object = make_character(4, test.condition, kCharacterFlag, kView);
    const std::uint32_t companion = companion_of(object);
    wr32(companion + kCompanionCrossingTime, test.crossed);
    wr32(companion + kCompanionCrossingTimeCopy, test.crossed);
    wr8(companion + kCompanionThresholdDone, 1);
    // A known area keeps the lookup and the triggers out of this test.
    wr32(object + kObjectWalkArea, 0);
    // A value that no case expects, so a state the step failed to write cannot pass as correct.
    wr8(object + kObjectState, 0xEE);
    set_list(LocationList::placed, {player_, object});
    step();
    EXPECT_EQ(rd8(object + kObjectState), test.state);
    EXPECT_EQ(current_of(object), test.current);
    const std::uint32_t stamp = test.stamped ? kClock : test.crossed;
    EXPECT_EQ(rd32(companion + kCompanionCrossingTime), stamp);
    EXPECT_EQ(rd32(companion + kCompanionCrossingTimeCopy), stamp);
    EXPECT_EQ(rd8(companion + kCompanionThresholdDone), test.done);
  }
}

// The object without a companion comes first in the list, so the player character's state 1 after
// it proves that the pass continues past it; 0xEE shows that its own state was not touched.
TEST_F(LocationObjectStep, APlacedObjectWithoutCompanionIsPassedOver) {
  const std::uint32_t object = make_character(4, kAble, kCharacterFlag, kView, false);
  wr32(object + kObjectWalkArea, 0);
  wr8(object + kObjectState, 0xEE);
  set_list(LocationList::placed, {object, player_});
  step();
  EXPECT_EQ(rd8(object + kObjectState), 0xEE);
  EXPECT_EQ(rd8(player_ + kObjectState), 1);
}

// The return hangs on a regained point, not on ability alone: {50, 5, 1} is able already and yet
// stays away. With {50, 1, 1} due the value becomes 2, above the critical 1, and the character
// comes back if it is in view. With critical 3 the 2 is not enough. Unlike a placed object, one
// waiting at 0 does not regain.
TEST_F(LocationObjectStep, ACharacterOffTheSceneComesBackOnlyAbleInViewAndFromOneOrMore) {
  struct Case {
    const char* name;
    Condition condition;
    std::uint32_t crossed;
    std::int8_t view;
    std::int8_t current;  // after the step
    bool kept_off;        // its kind-4 record asked for
    bool back;
  };
  const Case cases[] = {
      {"able again in view", {50, 1, 1}, kDue, kView, 2, false, true},
      {"able again in another view", {50, 1, 1}, kDue, kView + 1, 2, true, false},
      {"still unable", {50, 1, 3}, kDue, kView, 2, true, false},
      {"at 0 it never regains", {50, 0, 0}, kDue, kView, 0, false, false},
      {"below 0", {50, -1, 0}, kDue, kView, -1, false, false},
      {"not due", {50, 1, 1}, kNotDue, kView, 1, false, false},
      {"able already", {50, 5, 1}, kDue, kView, 5, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    clear_neighbour_calls();
    // The faked activation puts the returning object on the placed list, so the list is set back
    // before each case.
    set_list(LocationList::placed, {player_});
    const std::uint32_t object = make_character(4, test.condition, kCharacterFlag, test.view);
    const std::uint32_t companion = companion_of(object);
    wr32(companion + kCompanionCrossingTime, test.crossed);
    set_list(LocationList::waiting, {object});
    step();
    EXPECT_EQ(current_of(object), test.current);
    // A changed value is the sign of a regain. Only then are both crossing times stamped;
    // otherwise the copy, which this test never writes, is expected to be still zero.
    const bool regained = test.current != test.condition.current;
    EXPECT_EQ(rd32(companion + kCompanionCrossingTime), regained ? kClock : test.crossed);
    EXPECT_EQ(rd32(companion + kCompanionCrossingTimeCopy), regained ? kClock : 0u);
    EXPECT_EQ(calls_of(GameFn::object_ext4_get).size(), test.kept_off ? 1u : 0u);
    const auto activations = calls_of(GameFn::object_activate);
    // The assertion must stop the test here, since the lines below index the first activation.
    ASSERT_EQ(activations.size(), test.back ? 1u : 0u);
    if (test.back) {
      EXPECT_EQ(activations[0].arguments[0], object);
      EXPECT_EQ(activations[0].arguments[1], 1u);
      EXPECT_EQ(rd8(object + kObjectState), 1);
    }
  }
}

// Each activation takes an entry off the list being walked, so a pass that lost its place would
// skip the second character. Both regain and pass their critical level: 1 to 2 over 1, and 2 to 3
// over 2. The first entry has no companion, is passed over and stays waiting.
TEST_F(LocationObjectStep, EveryCharacterThatComesBackIsActivatedInTurn) {
  const std::uint32_t absent = make_character(7, {50, 0, 0}, kCharacterFlag, kView, false);
  const std::uint32_t first = make_character(4, {50, 1, 1}, kCharacterFlag, kView);
  const std::uint32_t second = make_character(5, {50, 2, 2}, kCharacterFlag, kView);
  for (const std::uint32_t object : {first, second})
    wr32(companion_of(object) + kCompanionCrossingTime, kDue);
  set_list(LocationList::placed, {player_});
  set_list(LocationList::waiting, {absent, first, second});
  step();
  EXPECT_EQ(objects_of(LocationList::waiting), std::vector<std::uint32_t>{absent});
  EXPECT_EQ(objects_of(LocationList::placed), (std::vector<std::uint32_t>{player_, first, second}));
}

}  // namespace
