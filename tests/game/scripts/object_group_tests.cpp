// The object group's selection of targets by the game's selector table,
// its counter steps, and its counter modes; the targets a selection made
// are read from the scene run of a placement at a point.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/records/sprite_record.h"
#include "game/scripts/object_op_support.h"
#include "game/records/script_context.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_group_test.h"

namespace {

using Words = std::vector<std::uint32_t>;
// Characters get small ids in these tests, from 4 to 8, while things get ids from 0x30501 up.
constexpr std::int32_t kCrew = 6;

// A selection is judged from outside: the tests run it with kPointMode and compare the sprites
// handed to the scene run with those of the expected objects, in order. Objects that are marked as
// changed without becoming targets are told apart by changed().
class GroupSelection : public ObjectGroupTest {
 protected:
  // The sprites of the targets, from the one scene run of the placement.
  Words targets() {
    // back() on an empty vector is undefined, so a selection that led to no scene run reads as an
    // empty list of targets.
    if (scene_runs().empty()) return {};
    return scene_runs().back().sprites;
  }
  static std::uint32_t sprite_of(std::uint32_t object) { return rd32(object + kObjectSprite); }
  // Masks out the one bit, so other change bits on the object do not disturb the answer.
  static bool changed(std::uint32_t object) {
    return (rd32(object + kObjectChanges) & kObjectChanged) != 0;
  }
};

TEST_F(GroupSelection, ANamedObjectGetsItsSpriteFirstAndIsATargetOnlyWhenShown) {
  // The shown round must come first: recorded calls are kept between the rounds, so the hidden
  // round can expect the total of scene runs to stay at the 1 left by the shown round.
  for (const std::int32_t state : {1, 0}) {
    const std::uint32_t object = make_op_object(0x30601 + state);
    // Starts in a scene other than kOpScene, so the check after the run proves that the selection
    // wrote the scene byte.
    wr8(object + kObjectScene, 9);
    // The object has no sprite until this fake runs. The state it gives therefore reaches the
    // shown check only if the operation sets the sprite up before it looks at the state.
    fake_neighbour(GameFn::object_setup_sprite, [this, object, state](const RecordedCall&) {
      give_sprite(object, state);
      return 0u;
    });
    select(kNamedSelector, kPointMode);
    op.object().set(rds32(object + kObjectId));
    g_service_fakes = {};
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(rd8(object + kObjectScene), static_cast<std::uint32_t>(kOpScene));
    EXPECT_TRUE(changed(object));
    // Takes the last call because the second round adds to the calls of the first.
    EXPECT_EQ(objects_to(GameFn::object_setup_sprite).back(), object);
    if (state == 1) {
      EXPECT_EQ(targets(), Words{sprite_of(object)});
    } else {
      EXPECT_EQ(scene_runs().size(), 1u) << "no placement without a target";
    }
  }
}

TEST_F(GroupSelection, TheActingObjectIsTheTargetWhenItIsShown) {
  // The object is shown from the start, so the first run finds no target solely because the
  // context names nobody.
  const std::uint32_t crew = shown_object(kCrew);
  select(kActingSelector, kPointMode);
  run();
  EXPECT_TRUE(scene_runs().empty()) << "the context names no acting object";
  wr32(context + kContextActing, kCrew);
  run();
  EXPECT_EQ(targets(), Words{sprite_of(crew)});
  EXPECT_TRUE(changed(crew));
  // Unlike a named object, the acting object is used with the sprite it already has.
  EXPECT_TRUE(calls_of(GameFn::object_setup_sprite).empty());
}

TEST_F(GroupSelection, AllObjectsAreTheShownPlacedOnesAndTheShownWaitingOnesOfThisScene) {
  const std::uint32_t shown = shown_object(0x30501);
  const std::uint32_t hidden = make_op_object(0x30502);
  // State 0 means the object has a sprite but is not shown: it is marked as changed below, yet its
  // sprite is not among the targets.
  give_sprite(hidden, 0);
  set_list(LocationList::placed, {shown, hidden});
  const std::uint32_t waiting_here = make_op_object(kCrew);
  give_sprite(waiting_here);
  const std::uint32_t waiting_elsewhere = make_op_object(kCrew + 1);
  give_sprite(waiting_elsewhere);
  wr8(waiting_elsewhere + kObjectScene, 7);
  // The object of the other scene stands first, so a walk that stopped at it instead of passing
  // over it would miss waiting_here.
  set_list(LocationList::waiting, {waiting_elsewhere, waiting_here});
  select(kAllSelector, kPointMode);
  run();
  // The placed objects come before the waiting ones, so the order of this list matters.
  EXPECT_EQ(targets(), (Words{sprite_of(shown), sprite_of(waiting_here)}));
  EXPECT_TRUE(changed(shown));
  EXPECT_TRUE(changed(hidden));
  EXPECT_TRUE(changed(waiting_here));
  EXPECT_FALSE(changed(waiting_elsewhere));
}

// Eleven objects qualify and eight are kept, both when all are taken and when one is drawn among
// them.
TEST_F(GroupSelection, MoreThanEightQualifyingObjectsKeepTheFirstEight) {
  Words sprites;
  for (std::int32_t i = 0; i < 11; ++i) sprites.push_back(sprite_of(shown_object(0x30510 + i)));
  select(kAllSelector, kPointMode);
  // The guest stack pointer must return to this value even when more objects qualify than are
  // kept.
  const std::uint32_t esp = g_cpu.esp;
  run();
  EXPECT_EQ(targets(), Words(sprites.begin(), sprites.begin() + 8));
  EXPECT_EQ(g_cpu.esp, esp);
  select(kRandomSelector, kPointMode);
  // The generator is seeded twice with the same value: the first pass shows which number will
  // come, the second makes the run draw that same number.
  crt_srand(1234);
  const std::int32_t drawn = crt_rand();
  crt_srand(1234);
  run();
  // The divisor is the 8 objects kept, not the 11 that qualify, and the low 8 bits of the draw are
  // dropped before the division.
  EXPECT_EQ(targets(), Words{sprites[static_cast<std::size_t>((drawn >> 8) % 8)]});
}

TEST_F(GroupSelection, ARandomObjectIsDrawnAmongTheShownOnesAndOnlyItIsMarked) {
  const std::uint32_t first = shown_object(0x30501);
  const std::uint32_t hidden = make_op_object(0x30502);
  // The list is set before the next two objects are made, which shown_object then adds to it. The
  // hidden one thus stands between shown ones.
  set_list(LocationList::placed, {first, hidden});
  const std::uint32_t second = shown_object(0x30503), third = shown_object(0x30504);
  // 0x0500 >> 8 is 5, and 5 mod 3 is 2, the index of the third shown object. Were the hidden one
  // counted, 5 mod 4 would give index 1 instead.
  fake_neighbour(GameFn::rand, 0x0500);
  select(kRandomSelector, kPointMode);
  run();
  EXPECT_EQ(targets(), Words{sprite_of(third)}) << "5 mod 3";
  EXPECT_TRUE(changed(third));
  for (const std::uint32_t other : {first, hidden, second}) EXPECT_FALSE(changed(other));
}

TEST_F(GroupSelection, NoShownObjectForARandomChoiceEndsAtOnceEvenWithTheStopFlag) {
  // This object has no sprite, so there is no candidate to draw.
  make_op_object(0x30501);
  wr8(op.address() + kInstructionStop, 1);
  fake_neighbour(GameFn::rand, 0x0500);
  select(kRandomSelector, kPointMode);
  g_service_fakes = {};
  EXPECT_EQ(run(), 0u);
  // A draw among zero candidates would divide by zero, so the random number must not even be asked
  // for.
  EXPECT_TRUE(calls_of(GameFn::rand).empty());
  EXPECT_EQ(g_service_fakes.prints.size(), 1u) << "only the handler's own line";
}

TEST_F(GroupSelection, NoTargetPrintsTheActorAndEndsWithoutTheStopCheck) {
  // Four ways to find nothing: a named object whose id is -1, the invalid selector, and the
  // numbers 9 and 0.
  for (const std::uint8_t selector : {kNamedSelector, kInvalidSelector, std::uint8_t{9},
                                      std::uint8_t{0}}) {
    select(selector, kPointMode);
    op.object().set(-1);
    // With the stop flag set a completed operation returns 0x800; the 0 expected below shows that
    // this path leaves before the flag is looked at.
    wr8(op.address() + kInstructionStop, 1);
    g_service_fakes = {};
    EXPECT_EQ(run(), 0u) << int{selector};
    EXPECT_TRUE(scene_runs().empty());
    ASSERT_FALSE(g_service_fakes.prints.empty());
    EXPECT_EQ(peek_text(g_service_fakes.prints.back().at(0)), "object group: no target for %d\n");
  }
}

using GroupSelectionDeathTest = GroupSelection;

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test program.
// The table entries are overwritten in the parent and so stay changed for the rest of the test.
TEST_F(GroupSelectionDeathTest, TableEntriesThatNameNoRuleGoToTheJumpDispatcher) {
  wr32(kGroupSelectorTable + 4 * 1, 0x4A3400);
  select(kActingSelector, kPointMode);
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "jump to unknown code 004a3400 from 004a32ca");
  wr32(kGroupModeTable + 4 * 2, 0x4A3D00);
  // The acting selector's entry is still the broken one, so another selector is needed to get as
  // far as the mode table.
  select(kAllSelector, kPointMode);
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "jump to unknown code 004a3d00 from 004a32ca");
}

class GroupCounters : public ObjectGroupTest {
 protected:
  // A shown character whose sprite shows `sequence`, with its counter.
  std::uint32_t crew(std::int32_t id, std::int32_t sequence, std::int8_t counter,
                     std::int8_t threshold) {
    const std::uint32_t object = shown_object(id);
    Sprite(rd32(object + kObjectSprite)).sequence().set(sequence);
    give_counter(object, counter, threshold);
    return object;
  }
  // object_step_state takes the amount off the counter, as it does.
  void count_steps() {
    // The arguments are the object, the facing and the amount. Objects without a companion are
    // stepped too, hence the test for 0 before the counter is touched.
    fake_neighbour(GameFn::object_step_state, [](const RecordedCall& call) {
      const std::uint32_t companion = rd32(call.arguments[0] + kObjectCompanion);
      if (companion != 0)
        wr8(companion + kCompanionCounter,
            static_cast<std::uint8_t>(rds8(companion + kCompanionCounter) -
                                      static_cast<std::int32_t>(call.arguments[2])));
      return 0u;
    });
  }
  // One recorded step; the defaulted comparison lets whole vectors of steps be compared at once.
  struct Step {
    std::uint32_t object, facing, amount;
    friend bool operator==(const Step&, const Step&) = default;
  };
  std::vector<Step> steps() const {
    std::vector<Step> out;
    for (const NeighbourCall& call : calls_of(GameFn::object_step_state))
      out.push_back({call.arguments[0], call.arguments[1], call.arguments[2]});
    return out;
  }
};

// With a step of 5 and thresholds of 3, the counters go from 7 to 2, from 20 to 15 and from 8 to
// 3. The first and the last are at or below 3 and are inactivated. Sequence 27 faces 3, 12 faces
// 0, and -1 stays -1, which is ~0u here.
TEST_F(GroupCounters, AStepTakesTheAmountFacingBySequenceAndInactivatesAtTheThreshold) {
  count_steps();
  const std::uint32_t tired = crew(4, 27, 7, 3);
  const std::uint32_t fresh = crew(5, -1, 20, 3);
  const std::uint32_t just = crew(8, 12, 8, 3);
  const std::uint32_t thing = shown_object(0x30501);
  select(kAllSelector, 0);
  op.counter_step().set(5);
  run();
  EXPECT_EQ(steps(),
            (std::vector<Step>{{tired, 3, 5}, {fresh, ~0u, 5}, {just, 0, 5}, {thing, 0, 5}}));
  EXPECT_EQ(objects_to(GameFn::object_inactivate), (Words{tired, just}))
      << "counters at or below their threshold";
  EXPECT_TRUE(calls_of(GameFn::object_animate_blocking).empty());
  EXPECT_TRUE(scene_runs().empty());

  clear_neighbour_calls();
  // With the wait set, a blocking animation of the actor runs for each of the four targets, the
  // thing without counter included.
  op.wait().set(1);
  // A negative amount is passed on with its sign, so taking it off raises the counter.
  op.counter_step().set(-2);
  run();
  ASSERT_EQ(calls_of(GameFn::object_animate_blocking).size(), 4u);
  EXPECT_EQ(calls_of(GameFn::object_animate_blocking)[0].arguments[0], actor);
  EXPECT_EQ(steps().at(0).amount, static_cast<std::uint32_t>(-2));
}

TEST_F(GroupCounters, ARefillRaisesOnlyExhaustedCountersAndActivates) {
  const std::uint32_t exhausted = crew(4, 0, 2, 3);
  const std::uint32_t at_threshold = crew(5, 0, 3, 3);
  const std::uint32_t above = crew(6, 0, 9, 3);
  const std::uint32_t thing = shown_object(0x30501);
  select(kAllSelector, 0);
  // 127 is not added as an amount: the counters 2 and 3 both become 4, one above their threshold
  // of 3, and no step call is made.
  op.counter_step().set(127);
  run();
  EXPECT_EQ(objects_to(GameFn::object_activate), (Words{exhausted, at_threshold}));
  for (const NeighbourCall& call : calls_of(GameFn::object_activate))
    EXPECT_EQ(call.arguments[1], 1u);
  for (const std::uint32_t object : {exhausted, at_threshold}) {
    EXPECT_EQ(rds8(rd32(object + kObjectCompanion) + kCompanionCounter), 4);
    EXPECT_EQ(rds8(object + kObjectState), 1);
  }
  EXPECT_EQ(rds8(rd32(above + kObjectCompanion) + kCompanionCounter), 9);
  EXPECT_EQ(rds8(above + kObjectState), 0);
  EXPECT_EQ(rds8(thing + kObjectState), 0);
  EXPECT_TRUE(steps().empty());
}

// Lowering takes 10 to 2, one below the threshold of 3, so the amount is 8; a counter already at 3
// or below is left alone. Emptying brings a counter to 0 from either side: -4 needs the amount -4,
// written ~3u, and 0 needs no step.
TEST_F(GroupCounters, TheModesLowerToBelowTheThresholdOrEmptyTheCounters) {
  const struct {
    std::uint8_t mode;
    std::int8_t counter;
    std::vector<std::uint32_t> amounts;  // empty: left alone
    bool inactivated;
  } cases[] = {
      {kLowerMode, 10, {8}, true}, {kLowerMode, 3, {}, false}, {kLowerMode, -4, {}, false},
      {kEmptyMode, 10, {10}, true}, {kEmptyMode, 0, {}, false}, {kEmptyMode, -4, {~3u}, true},
  };
  for (const auto& c : cases) {
    // Each round makes its objects anew, so those of the round before must leave the list first.
    set_list(LocationList::placed, {});
    clear_neighbour_calls();
    count_steps();
    const std::uint32_t object = crew(4, 14, c.counter, 3);
    const std::uint32_t bare = shown_object(0x30501);
    select(kAllSelector, c.mode);
    g_service_fakes = {};
    run();
    std::vector<std::uint32_t> amounts;
    for (const Step& step : steps()) {
      EXPECT_EQ(step.object, object);
      EXPECT_EQ(step.facing, 2u);
      amounts.push_back(step.amount);
    }
    EXPECT_EQ(amounts, c.amounts) << int{c.mode} << " " << int{c.counter};
    EXPECT_EQ(objects_to(GameFn::object_inactivate),
              c.inactivated ? Words{object} : Words{});
    // The name of every target is printed, the one without counter too.
    std::size_t named = 0;
    // A line without an argument has one word, so the size is checked before the second word is
    // compared with the address of a name.
    for (const auto& line : g_service_fakes.prints)
      if (line.size() > 1 && (line[1] == object + kObjectName || line[1] == bare + kObjectName))
        ++named;
    EXPECT_EQ(named, 2u);
  }
}

TEST_F(GroupCounters, AModeAboveThreeOnlyChecksTheStop) {
  crew(4, 0, 10, 3);
  select(kAllSelector, 4);
  // The same object and mode run twice; only the flag differs, and with it the result changes from
  // 0x800 to 0.
  wr8(op.address() + kInstructionStop, 1);
  EXPECT_EQ(run(), 0x800u);
  EXPECT_TRUE(steps().empty());
  EXPECT_TRUE(scene_runs().empty());
  EXPECT_TRUE(calls_of(GameFn::object_inactivate).empty());
  wr8(op.address() + kInstructionStop, 0);
  EXPECT_EQ(run(), 0u);
}

}  // namespace
