// The arrival and deferred lists of pending actions: queueing with the
// duplicate rules, the four ways of working them off, the end of a walk, and
// actions that change the lists while they are worked off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/object_action_test.h"

namespace {

constexpr std::int32_t kOtherActor = 5;

// Queues and runs actions through the game's own functions, then reads back the lists and the
// fakes' records. Each queue() call makes its own object, so a script's address tells which action
// ran.
class PendingActions : public ObjectActionTest {
 protected:
  void SetUp() override {
    ObjectActionTest::SetUp();
    actor_ = make_thing(kActor, 100, 100);
    // The node pool's chunk is no allocation of a test.
    g_shell_fakes.allocs.clear();
  }

  // A kind-1 action on a new object whose script answers `answer`, queued.
  std::uint32_t queue(std::uint32_t mode, std::int32_t actor = kActor,
                      std::uint32_t answer = 0x8000, std::uint8_t kind = 1) {
    // A fresh id for each call, 0x30100, then 0x30101 and so on, keeps the arrival list's
    // duplicate rule from folding two queued actions into one.
    const std::uint32_t object = make_thing(0x30100 + next_id_++);
    // Kind 4 is queued without a script and gives 0, so it serves for an entry that has nothing to
    // perform.
    const std::uint32_t script = kind < 4 ? give_script(object, kind, answer) : 0;
    queue_request(mode, kind, object, actor);
    return script;
  }
  // Mode 0 adds to the arrival list and mode 1 to the deferred list. An omitted tool or position
  // is -1, and the recorded runs then show -1 too.
  void queue_request(std::uint32_t mode, std::uint8_t kind, std::uint32_t object,
                     std::int32_t actor, std::int32_t tool = -1, std::int32_t x = -1,
                     std::int32_t y = -1) {
    game_call<GameFn::object_queue_action>(make_context(kind, object, tool, actor, x, y), mode);
  }
  // Mode 0 works off the arrival entries of the actor `object`, 1 the deferred list, 2 cancels
  // that actor's arrival entries and 3 empties both lists. Modes 1 and 3 get object 0 here.
  static void run(std::uint32_t object, std::uint32_t mode) {
    game_call<GameFn::object_run_pending>(object, mode);
  }
  std::vector<std::uint32_t> scripts_run() const {
    std::vector<std::uint32_t> scripts;
    for (const ScriptRun& run : script_runs()) scripts.push_back(run.script);
    return scripts;
  }
  // A free is recorded with the line number its caller passed, so the number tells which branch
  // released a record: 1811 for a cancel, 1835 for a deferred action.
  static std::vector<FreeCall> frees_at(std::uint32_t line) {
    std::vector<FreeCall> frees;
    for (const FreeCall& free : g_shell_fakes.frees)
      if (free.line == line) frees.push_back(free);
    return frees;
  }

  std::uint32_t actor_ = 0;
  std::int32_t next_id_ = 0;
};

// A request that matches a listed one in object, kind and actor overwrites that record's tool and
// position: tool 7 at 1, 2 becomes tool 8 at 3, 4 in the same record.
TEST_F(PendingActions, TheArrivalListKeepsOneEntryForAnObjectKindAndActor) {
  const std::uint32_t object = make_thing(0x30100);
  queue_request(0, 1, object, kActor, 7, 1, 2);
  const std::uint32_t record = list_data(rd32(kArrivalActions)).at(0);
  queue_request(0, 1, object, kActor, 8, 3, 4);
  EXPECT_EQ(list_data(rd32(kArrivalActions)), std::vector<std::uint32_t>{record});
  EXPECT_EQ(pending(kArrivalActions), (std::vector<ScriptRun>{{0, 1, object, 8, kActor, 3, 4}}));
  // Each of these differs from the first entry in one part of the key, the kind or the actor, so
  // each gets its own record: four requests, three allocations of 24 bytes.
  queue_request(0, 2, object, kActor);
  queue_request(0, 1, object, kOtherActor);
  EXPECT_EQ(list_data(rd32(kArrivalActions)).size(), 3u);
  EXPECT_EQ(g_shell_fakes.allocs,
            std::vector<AllocCall>(3, AllocCall{24, 0x500BB7, 0x500BA2, 1884}));
}

TEST_F(PendingActions, TheDeferredListKeepsEveryRequestAndPerformsTheNewestFirst) {
  const std::uint32_t object = make_thing(0x30100);
  const std::uint32_t script = give_script(object, 1, 0x8000);
  queue_request(1, 1, object, kActor, 7);
  queue_request(1, 1, object, kActor, 8);
  EXPECT_EQ(game_call<GameFn::object_actions_pending>() & 0xFF, 1u);
  run(0, 1);
  EXPECT_EQ(script_runs(), (std::vector<ScriptRun>{{script, 1, object, 8, kActor, -1, -1},
                                                   {script, 1, object, 7, kActor, -1, -1}}));
  EXPECT_EQ(rd32(kDeferredActions), 0u);
  EXPECT_EQ(frees_at(1835).size(), 2u);
}

// The scan sees the request's actor while it still holds kActingObjectRef, which does not match
// kActor, so no duplicate is found. Only then is the mark replaced, and two equal entries stand in
// the list.
TEST_F(PendingActions, TheActingObjectsMarkIsReplacedAfterTheDuplicateScan) {
  const std::uint32_t object = make_thing(0x30100);
  queue_request(0, 1, object, kActor);
  const std::uint32_t request = make_context(1, object, -1, kActingObjectRef);
  game_call<GameFn::object_queue_action>(request, 0u);
  EXPECT_EQ(rds32(request + 12), kActor);
  EXPECT_EQ(pending(kArrivalActions), (std::vector<ScriptRun>{{0, 1, object, -1, kActor, -1, -1},
                                                              {0, 1, object, -1, kActor, -1, -1}}));
}

TEST_F(PendingActions, ARequestForNeitherListIsNotKept) {
  queue(2);
  EXPECT_EQ(rd32(kArrivalActions), 0u);
  EXPECT_EQ(rd32(kDeferredActions), 0u);
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
}

TEST_F(PendingActions, TheQueuedLineNamesNoObjectAsMinusOne) {
  // The fake print records as many values as the format has conversions, so six are poked in to
  // see all six fields of the request.
  poke_text(0x500B81, "%d %d %d %d %d %d");
  queue_request(0, 4, 0, kActor, -1, 10, 20);
  EXPECT_EQ(g_service_fakes.prints.back(),
            (std::vector<std::uint32_t>{0x500B81, 0xFFFFFFFF, 4, kActor, 0xFFFFFFFF, 10, 20}));
}

TEST_F(PendingActions, AFailedAllocationEndsTheGame) {
  const AssertionFailure failure{0x500BCB, 0x500BBB, 0x500BE4, 0x500BCF, 1889, 0x500C08};
  arm_assertion(failure);
  g_shell_fakes.alloc_fails = true;
  const std::uint32_t request = make_context(1, actor_, -1, kActor);
  // Clears what was recorded up to here, so that the prints hold the call under test alone: first
  // the queued line, then the assertion's.
  g_service_fakes = {};
  expect_game_end([&] { game_call<GameFn::object_queue_action>(request, 1u); });
  g_service_fakes.prints.erase(g_service_fakes.prints.begin());  // the queued line
  expect_assertion(failure);
}

TEST_F(PendingActions, AnArrivalWithOnlyAWalkMarkerPerformsNothing) {
  queue(0, kActor, 0x8000, 4);
  run(actor_, 0);
  EXPECT_TRUE(script_runs().empty());
  EXPECT_EQ(rd32(kArrivalActions), 0u);
  EXPECT_EQ(frees_at(1777).size(), 1u);
  EXPECT_EQ(frees_at(1777)[0].file, 0x500B19u);
}

TEST_F(PendingActions, AnArrivalPerformsTheActorsEntriesNewestFirstAsTheActingObject) {
  queue(0, kOtherActor);
  const std::uint32_t older = queue(0);
  const std::uint32_t newer = queue(0);
  // Actor 9 belongs to none of the entries. The scripts must see kActor in its place while they
  // run, and 9 must be back once the run is over.
  wr32(kTestLocation + kLocationActor, 9);
  std::vector<std::int32_t> acting;
  for (const std::uint32_t script : {older, newer})
    on_script(script, [&] { acting.push_back(rds32(kTestLocation + kLocationActor)); });
  run(actor_, 0);
  EXPECT_EQ(scripts_run(), (std::vector<std::uint32_t>{newer, older}));
  EXPECT_EQ(acting, (std::vector<std::int32_t>{kActor, kActor}));
  EXPECT_EQ(rds32(kTestLocation + kLocationActor), 9);
  EXPECT_EQ(pending(kArrivalActions).size(), 1u);
  EXPECT_EQ(pending(kArrivalActions)[0].actor, kOtherActor);
}

TEST_F(PendingActions, AnArrivalActionThatLeavesTheActorNotThereDropsItsOtherEntries) {
  queue(0, kOtherActor);
  queue(0);
  // The answer 0x8004 differs from the plain 0x8000 in the bit 0x4, which ends the run for this
  // actor. The older entry is then freed without being performed, hence one script run but two
  // frees.
  const std::uint32_t first = queue(0, kActor, 0x8004);
  run(actor_, 0);
  EXPECT_EQ(scripts_run(), (std::vector<std::uint32_t>{first}));
  ASSERT_EQ(pending(kArrivalActions).size(), 1u);
  EXPECT_EQ(pending(kArrivalActions)[0].actor, kOtherActor);
  EXPECT_EQ(frees_at(1765).size(), 1u);
  EXPECT_EQ(frees_at(1777).size(), 1u);
}

// One walker and what a cancel does to it: `stops` expects its path freed, `sequence` expects
// sequence 78 set on its sprite. With a sprite_state of 0 neither happens, but its entries are
// dropped all the same.
struct CancelCase {
  std::string name;
  std::int32_t id;
  std::int8_t state;
  std::int32_t sprite_state;
  bool stops, sequence;
  friend void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }
};

class Cancel : public PendingActions, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, StopsAShownObjectsWalkAndDropsItsEntries) {
  const CancelCase& c = GetParam();
  const std::uint32_t walker = make_thing(c.id);
  const std::uint32_t sprite = fixture_block(256);
  wr32(walker + kObjectSprite, sprite);
  wr32(walker + kObjectSpriteState, static_cast<std::uint32_t>(c.sprite_state));
  wr8(walker + kObjectState, static_cast<std::uint8_t>(c.state));
  // The walker's entries stand on both sides of the other actor's, so the cancel removes the head
  // and the tail and must relink around the one that stays.
  queue(0, c.id);
  queue(0, kOtherActor);
  queue(0, c.id);
  run(walker, 2);
  EXPECT_EQ(calls_of(GameFn::sprite_free_path).size(), c.stops ? 1u : 0u);
  const std::vector<NeighbourCall> sequence = calls_of(GameFn::sprite_set_sequence);
  ASSERT_EQ(sequence.size(), c.sequence ? 1u : 0u);
  if (c.sequence) {
    EXPECT_EQ(sequence[0].arguments[0], sprite);
    EXPECT_EQ(sequence[0].arguments[1], 78u);
  }
  ASSERT_EQ(pending(kArrivalActions).size(), 1u);
  EXPECT_EQ(pending(kArrivalActions)[0].actor, kOtherActor);
  EXPECT_EQ(frees_at(1811).size(), 2u);
  EXPECT_TRUE(script_runs().empty());
}

// With sprite state 1 the path is freed in each object state tried, but the sequence is set just
// for characters in state 0 or 1. The names become part of the test names, so they must be unique
// and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, Cancel,
                         ::testing::Values(CancelCase{"StandingCharacter", 4, 0, 1, true, true},
                                           CancelCase{"CharacterInState2", 4, 2, 1, true, false},
                                           CancelCase{"CharacterInState3", 4, 3, 1, true, false},
                                           CancelCase{"CharacterInState1", 15, 1, 1, true, true},
                                           CancelCase{"AnObjectThatIsNoCharacter", 0x30200, 0, 1,
                                                      true, false},
                                           CancelCase{"AHotspot", 4, 0, 0, false, false}),
                         [](const auto& test) { return test.param.name; });

TEST_F(PendingActions, ACancelWithAnEmptyArrivalListLeavesTheWalkerWalking) {
  wr32(actor_ + kObjectSprite, fixture_block(256));
  wr32(actor_ + kObjectSpriteState, 1);
  queue(1);
  run(actor_, 2);
  EXPECT_TRUE(calls_of(GameFn::sprite_free_path).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_set_sequence).empty());
}

TEST_F(PendingActions, ClearingFreesBothListsAndOtherModesDoNothing) {
  queue(0);
  queue(1);
  queue(1);
  run(0, 4);
  run(0, 0xFFFFFFFF);
  EXPECT_EQ(list_data(rd32(kDeferredActions)).size(), 2u);
  run(0, 3);
  EXPECT_EQ(rd32(kArrivalActions), 0u);
  EXPECT_EQ(rd32(kDeferredActions), 0u);
  EXPECT_EQ(g_shell_fakes.frees.size(), 3u);
  EXPECT_TRUE(script_runs().empty());
}

TEST_F(PendingActions, DeferredActionsArePendingWhatsoeverTheArrivalList) {
  queue(0);
  // With an empty deferred list the answer has a zero low byte, and the upper three bytes stay
  // what eax held. Callers must test the low byte alone, as the masked checks do.
  g_cpu.eax = 0xABCDEF00;
  EXPECT_EQ(game_call<GameFn::object_actions_pending>(), 0xABCDEF00u);
  queue(1);
  EXPECT_EQ(game_call<GameFn::object_actions_pending>() & 0xFF, 1u);
}

class WalkEnd : public PendingActions {
 protected:
  void SetUp() override {
    PendingActions::SetUp();
    sprite_ = fixture_block(256);
    wr32(actor_ + kObjectSprite, sprite_);
    wr32(actor_ + kObjectSpriteState, 1);
    // Takes the place of the area lookup: it answers 1 and writes area 7 through the fourth
    // argument. Both tests build on that 7, as the walker's new area and as the area to match.
    fake_neighbour(GameFn::locate_walk_area, [](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[0], 2u);
      EXPECT_EQ(call.arguments[1], 100u);
      wr32(call.arguments[3], 7);
      return 1u;
    });
  }
  void end_walk() { game_call<GameFn::object_walk_ended>(actor_); }
  std::uint32_t sprite_ = 0;
};

TEST_F(WalkEnd, TheWalkersArrivalActionsRunAndItsChangesAreCommitted) {
  const std::uint32_t waiting = queue(0);
  end_walk();
  EXPECT_EQ(scripts_run(), std::vector<std::uint32_t>{waiting});
  EXPECT_EQ(rd32(actor_ + kObjectWalkArea), 7u);
  EXPECT_EQ(rd32(actor_ + kObjectChanges), 2u);
  EXPECT_EQ(calls_of(GameFn::object_commit_changes).size(), 1u);
  const std::vector<NeighbourCall> sequence = calls_of(GameFn::sprite_set_sequence);
  ASSERT_EQ(sequence.size(), 1u);
  EXPECT_EQ(sequence[0].arguments[1], 78u);
}

TEST_F(WalkEnd, InAnAreaWithAnAreaObjectThatObjectActsInsteadOfTheArrivalActions) {
  queue(0);
  const std::uint32_t area_object = make_thing(0x30300);
  wr32(area_object + kObjectWalkArea, 7);
  const std::uint32_t area_script = give_script(area_object, 0, 0x8000);
  // Area 6 stands first in the list and must be passed over for the object whose area is 7.
  const std::uint32_t other_area = make_thing(0x30301);
  wr32(other_area + kObjectWalkArea, 6);
  wr32(kTestLocation + location_list(LocationList::area_objects),
       make_list({other_area, area_object}));
  end_walk();
  EXPECT_EQ(script_runs(),
            (std::vector<ScriptRun>{{area_script, 0, area_object, -1, kActor, -1, -1}}));
  EXPECT_EQ(rd32(kArrivalActions), 0u);
  EXPECT_EQ(calls_of(GameFn::sprite_free_path).size(), 1u);
}

// Actions that change the lists while they are worked off; every record is
// performed once at most and freed exactly once.
class ListsChangedMeanwhile : public PendingActions {
 protected:
  void SetUp() override {
    PendingActions::SetUp();
    // The node pool's chunk stays where the plain heap put it.
    const std::uint32_t top = g_shell_fakes.heap_top;
    reset_shell_heap_fakes(true);
    g_shell_fakes.heap_top = top;
    // Released blocks are overwritten, so a walk that steps through a freed record meets the fill
    // in place of a link that still looks right.
    g_shell_fakes.fill_released = true;
  }
  // Every test here must end with both lists empty: a queued action's record takes 24 bytes, so a
  // live block of that size is one that was not freed. The checks come before the base tear-down,
  // while the heap's records are still there.
  void TearDown() override {
    EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
    for (const HeapBlock& block : live_heap_blocks())
      EXPECT_NE(block.size, 24u) << std::hex << block.address;
    EXPECT_TRUE(overrun_heap_blocks().empty());
    PendingActions::TearDown();
  }
  static std::size_t count(const std::vector<std::uint32_t>& scripts, std::uint32_t script) {
    return static_cast<std::size_t>(std::count(scripts.begin(), scripts.end(), script));
  }
};

TEST_F(ListsChangedMeanwhile, AnArrivalActionThatCancelsTheEntriesBeingWalked) {
  queue(0);
  queue(0);
  const std::uint32_t first = queue(0);
  // The cancel frees the two entries the outer run would take next, so that run must not go on
  // from a link it read before the script.
  on_script(first, [this] { run(actor_, 2); });
  run(actor_, 0);
  EXPECT_EQ(scripts_run(), std::vector<std::uint32_t>{first});
  EXPECT_EQ(rd32(kArrivalActions), 0u);
}

TEST_F(ListsChangedMeanwhile, AnArrivalActionThatQueuesAndRunsTheArrivalItself) {
  const std::uint32_t last = queue(0);
  const std::uint32_t next = queue(0);
  const std::uint32_t first = queue(0);
  std::uint32_t added = 0;
  // No guard against repeating is needed: the nested run performs the new entry and the two older
  // ones but not `first` again, and the outer run then finds nothing left.
  on_script(first, [&] {
    added = queue(0);
    run(actor_, 0);
  });
  run(actor_, 0);
  EXPECT_EQ(scripts_run(), (std::vector<std::uint32_t>{first, added, next, last}));
  EXPECT_EQ(rd32(kArrivalActions), 0u);
}

TEST_F(ListsChangedMeanwhile, AnArrivalActionThatClearsTheLists) {
  queue(0);
  const std::uint32_t first = queue(0);
  on_script(first, [] { run(0, 3); });
  run(actor_, 0);
  EXPECT_EQ(scripts_run(), std::vector<std::uint32_t>{first});
}

TEST_F(ListsChangedMeanwhile, ADeferredActionThatQueuesAnotherHasItRunNext) {
  const std::uint32_t last = queue(1);
  const std::uint32_t first = queue(1);
  std::uint32_t added = 0;
  // The new request goes in front of the running one, which is still listed. The run must
  // therefore remove the record it performed and not whatever is at the head, or `added` would be
  // lost.
  on_script(first, [&] {
    if (added == 0) added = queue(1);
  });
  run(0, 1);
  EXPECT_EQ(scripts_run(), (std::vector<std::uint32_t>{first, added, last}));
  EXPECT_EQ(rd32(kDeferredActions), 0u);
}

TEST_F(ListsChangedMeanwhile, ADeferredActionThatRunsTheDeferredListItself) {
  const std::uint32_t last = queue(1);
  const std::uint32_t first = queue(1);
  bool nested = false;
  // The nested run performs the running action a second time, and the flag keeps that second pass
  // from nesting again without end.
  on_script(first, [&] {
    if (nested) return;
    nested = true;
    run(0, 1);
  });
  run(0, 1);
  // The nested run finds the running action still at the head.
  const std::vector<std::uint32_t> scripts = scripts_run();
  EXPECT_EQ(count(scripts, first), 2u);
  EXPECT_EQ(count(scripts, last), 1u);
  EXPECT_EQ(rd32(kDeferredActions), 0u);
}

TEST_F(ListsChangedMeanwhile, ADeferredActionThatClearsTheLists) {
  queue(1);
  const std::uint32_t first = queue(1);
  // The clear takes away the running record along with the waiting one, so on return the run must
  // not free it again.
  on_script(first, [] { run(0, 3); });
  run(0, 1);
  EXPECT_EQ(scripts_run(), std::vector<std::uint32_t>{first});
}

}  // namespace
