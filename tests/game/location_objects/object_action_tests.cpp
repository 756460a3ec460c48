// The one entry of every object action: its kinds and their bodies through
// the game's table, the location filter, the scripts and their reversed
// pair, walking and talking, and nested actions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/location_objects/object_action_test.h"

namespace {

// The part of an id above its low 16 bits is the object's location: 0x30020 and 0x30021 belong to
// location 3, where the fixture's actions take place, and so pass the location filter.
constexpr std::int32_t kThing = 0x30020;
constexpr std::int32_t kOtherThing = 0x30021;

TEST_F(ObjectActionTest, EveryActionFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::object_do_action,        GameFn::object_action_use,
      GameFn::object_action_scripts,   GameFn::object_action_scripts_or_talk,
      GameFn::object_action_walk,      GameFn::object_action_talk,
      GameFn::object_action_scripts_2, GameFn::object_queue_action,
      GameFn::object_run_pending,      GameFn::object_run_arrivals,
      GameFn::object_actions_pending,  GameFn::object_walk_ended,
      GameFn::objects_test_condition,  GameFn::objects_commit_all,
      GameFn::location_find_object,    GameFn::object_pick_preferred,
      GameFn::object_start_dialogue};
  // The names of unbound functions are compared, so a failure says which ones they are.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(ObjectActionTest, AKindOutsideTheTableDoesNothing) {
  const std::uint32_t object = make_thing(kThing);
  give_script(object, 0, 0x8000);
  // 0x1007 has the low byte 7 and is refused like 7 itself, while 0x100 below has the low byte 0
  // and runs as kind 0.
  for (const std::uint32_t kind : {7u, 0xFFu, 0x1007u}) EXPECT_EQ(act(object, kind), 0u);
  // A refused kind must return before the busy cursor is shown or the action is marked as running.
  EXPECT_TRUE(neighbour_calls().empty()) << neighbour_calls().size();
  EXPECT_EQ(kActionInProgress.get(), 0u);
  // Only the kind's low byte counts.
  EXPECT_EQ(act(object, 0x100), 0x8000u);
}

TEST_F(ObjectActionTest, TheBodyComesFromTheGamesTable) {
  const std::uint32_t object = make_thing(kThing);
  const std::uint32_t script = give_script(object, 1, 0x8000);
  // Kind 1 served by the walk body: no script runs, the actor is looked up.
  wr32(kActionBodies + 4, guest_address_of(GameFn::object_action_walk));
  // The fake answers 0, so the walk body finds no actor and stops after that one lookup. The
  // result is 0 without a walk.
  fake_neighbour(GameFn::object_resolve);
  EXPECT_EQ(act(object, 1), 0u);
  EXPECT_TRUE(script_runs().empty());
  EXPECT_EQ(calls_of(GameFn::object_resolve).size(), 1u);
  // With the script body back in the entry the same call runs the script, so the table is read
  // anew for each action.
  wr32(kActionBodies + 4, guest_address_of(GameFn::object_action_scripts));
  EXPECT_EQ(act(object, 1), 0x8000u);
  EXPECT_EQ(script_runs(), (std::vector<ScriptRun>{{script, 1, object, -1, kActor, -1, -1}}));
}

using ObjectActionDeathTest = ObjectActionTest;

TEST_F(ObjectActionDeathTest, TableEntriesThatNameNoBodyGoToTheJumpDispatcher) {
  const std::uint32_t object = make_thing(kThing);
  // The address is put into the entry of kind 2 but is no action body, so the call must reach the
  // dispatcher that ends the process. EXPECT_EXIT runs the statement in a child process, which
  // leaves this one able to go on to the second table.
  wr32(kActionBodies + 4 * 2, 0x4A9300);
  EXPECT_EXIT(act(object, 2), ::testing::ExitedWithCode(1),
              "jump to unknown code 004a9300 from 004a92ee");
  wr32(kPendingModeBodies + 4 * 3, 0x4AA870);
  EXPECT_EXIT(game_call<GameFn::object_run_pending>(0u, 3u), ::testing::ExitedWithCode(1),
              "jump to unknown code 004aa870 from 004aa4bf");
}

// One location and object id, with the expected outcome; the name becomes the test's name through
// the generator below.
struct FilterCase {
  std::string name;
  std::int32_t location, id;
  bool runs;
  friend void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }
};

class LocationFilter : public ObjectActionTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LocationFilter, LetsTheScriptsOfTheLocationsObjectsRun) {
  const FilterCase& c = GetParam();
  // Overrides the location that the fixture has set, before the action reads it.
  wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(c.location));
  const std::uint32_t object = make_thing(c.id);
  give_script(object, 0, 0x8000);
  // A filtered use answers 0 and runs no script, although the object has one.
  EXPECT_EQ(act(object, 0), c.runs ? 0x8000u : 0u);
  EXPECT_EQ(script_runs().size(), c.runs ? 1u : 0u);
  // The script bodies have no filter.
  give_script(object, 1, 0x8000);
  // Kind 1 goes to a script body directly, so its script runs even in the cases where kind 0 was
  // held back.
  EXPECT_EQ(act(object, 1), 0x8000u);
}

// The filter compares the id's upper part with the current location: 0x51234 belongs to 5 and is
// refused in 3 and in 9. Ids with 0 or 95 (0x5F) there pass, and in locations 0, 10 and 95 the
// object of location 5 passes too.
INSTANTIATE_TEST_SUITE_P(Cases, LocationFilter,
                         ::testing::Values(FilterCase{"OwnLocation", 3, 0x31234, true},
                                           FilterCase{"OtherLocation", 3, 0x51234, false},
                                           FilterCase{"ObjectOfNoLocation", 3, 0x1234, true},
                                           FilterCase{"ObjectOfLocation95", 3, 0x5F1234, true},
                                           FilterCase{"NoLocationEntered", 0, 0x51234, true},
                                           FilterCase{"Location9Filters", 9, 0x51234, false},
                                           FilterCase{"Location10", 10, 0x51234, true},
                                           FilterCase{"Location95", 95, 0x51234, true}),
                         [](const auto& test) { return test.param.name; });

TEST_F(ObjectActionTest, UseWithoutToolOrScriptsGivesNothing) {
  const std::uint32_t object = make_thing(kThing);
  EXPECT_EQ(act(object, 0), 0u);
  // Object 0 must be accepted as well and give nothing.
  EXPECT_EQ(act(0, 0), 0u);
  EXPECT_TRUE(script_runs().empty());
}

// Each case gives the first script's answer and the tool, and tells whether the tool's own script
// runs afterwards.
struct PairCase {
  std::string name;
  std::uint32_t first_answer;
  std::int32_t tool;  // 0: the other object
  bool reversed;
  std::uint32_t result;
  friend void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }
};

class ReversedPair : public ObjectActionTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ReversedPair, RunsTheToolsScriptsWithThePairReversedUnlessNamed) {
  const PairCase& c = GetParam();
  const std::uint32_t object = make_thing(kThing);
  const std::uint32_t other = make_thing(kOtherThing);
  const std::uint32_t first = give_script(object, 0, c.first_answer);
  // This answer has a bit the first one lacks, so a combined result shows that both scripts ran.
  const std::uint32_t second = give_script(other, 0, 0x100);
  const std::int32_t tool = c.tool == 0 ? kOtherThing : c.tool;
  EXPECT_EQ(act(object, 0, kActor, tool, 5, 6), c.result);
  std::vector<ScriptRun> runs = {{first, 0, object, tool, kActor, 5, 6}};
  // In the second run the objects change places: the tool's object is acted on and the first
  // object's id is the tool. Actor, point and kind stay the same.
  if (c.reversed) runs.push_back({second, 0, other, kThing, kActor, 5, 6});
  EXPECT_EQ(script_runs(), runs);
}

// With another object as tool the answers are joined: 0x8000 and 0x100 give 0x8100. The answer
// 0xA000 carries 0x2000 besides 0x8000, and that bit keeps the reversed run from happening. An
// object used on itself runs once, and so does one whose tool id finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReversedPair,
    ::testing::Values(PairCase{"AnotherObjectAsTool", 0x8000, 0, true, 0x8100},
                      PairCase{"ScriptsNamedTheTool", 0xA000, 0, false, 0xA000},
                      PairCase{"TheObjectItself", 0x8000, kThing, false, 0x8000},
                      PairCase{"AToolThatDoesNotResolve", 0x8000, 0x700000, false, 0x8000}),
    [](const auto& test) { return test.param.name; });

TEST_F(ObjectActionTest, TheReversedPairPassesTheToolsLocationFilterToo) {
  const std::uint32_t object = make_thing(kThing);
  // The tool belongs to location 5 while the action takes place in 3.
  const std::uint32_t other = make_thing(0x51234);
  give_script(object, 0, 0x8000);
  give_script(other, 0, 0x100);
  // The answer stays 0x8000; had the tool's script run, 0x100 would have been added.
  EXPECT_EQ(act(object, 0, kActor, 0x51234), 0x8000u);
  EXPECT_EQ(script_runs().size(), 1u);
}

TEST_F(ObjectActionTest, TheOutermostActionShowsTheBusyCursorAndMarksItself) {
  const std::uint32_t object = make_thing(kThing);
  const std::uint32_t script = give_script(object, 0, 0x8000);
  // The marks are checked from inside the script, since the in-progress word and the object are 0
  // again once the action has returned.
  on_script(script, [&] {
    EXPECT_EQ(kActionInProgress.get(), 1u);
    EXPECT_EQ(kOutermostActor.get(), kActor);
    EXPECT_EQ(kOutermostObject.get(), object);
  });
  fake_neighbour(GameFn::dialogue_find_response, 0x77);
  // The format text is placed at the address that the action passes on, which the last check
  // compares.
  poke_text(0x500ADD, "%x %x");
  EXPECT_EQ(act(object, 0), 0x8000u);
  EXPECT_EQ(kActionInProgress.get(), 0u);
  EXPECT_EQ(kOutermostObject.get(), 0u);
  // The actor is not reset with the other two marks: it keeps the last outermost actor.
  EXPECT_EQ(kOutermostActor.get(), kActor);
  const std::vector<NeighbourCall> cursor = calls_of(GameFn::set_busy_cursor);
  ASSERT_EQ(cursor.size(), 2u);
  EXPECT_EQ(cursor[0].arguments[0], 1u);
  EXPECT_EQ(cursor[1].arguments[0], 0u);
  // A result looks up its reply.
  const std::vector<NeighbourCall> reply = calls_of(GameFn::dialogue_find_response);
  ASSERT_EQ(reply.size(), 1u);
  // The lookup gets 0, the actor and the action's result; only these three arguments are compared.
  EXPECT_EQ(std::vector<std::uint32_t>(reply[0].arguments.begin(), reply[0].arguments.begin() + 3),
            (std::vector<std::uint32_t>{0, kActor, 0x8000}));
  EXPECT_EQ(g_service_fakes.prints.back(), (std::vector<std::uint32_t>{0x500ADD, 0x77, 0x8000}));
}

// An action started from within another one's script. The outer object's kind 0 script acts on the
// inner object with kind 1, and the inner script asks for a rebuild of the location.
class NestedAction : public ObjectActionTest {
 protected:
  void SetUp() override {
    ObjectActionTest::SetUp();
    outer_ = make_thing(kThing);
    inner_ = make_thing(kOtherThing);
    const std::uint32_t outer_script = give_script(outer_, 0, 0x8000);
    const std::uint32_t inner_script = give_script(inner_, 1, 0x8000);
    on_script(outer_script, [this] {
      // Another actor, 7, is used on purpose: if the inner action marked itself as outermost, the
      // actor checked below would no longer be kActor.
      EXPECT_EQ(act(inner_, 1, 7), 0x8000u);
      EXPECT_EQ(kActionInProgress.get(), 1u);
      EXPECT_EQ(kOutermostActor.get(), kActor);
      EXPECT_EQ(kOutermostObject.get(), outer_);
    });
    // The request for a rebuild comes from the inner action, but the outer one must carry it out
    // when it ends.
    on_script(inner_script, [] { wr8(kTestLocation + kLocationRebuildPending, 1); });
  }
  std::uint32_t outer_ = 0, inner_ = 0;
};

TEST_F(NestedAction, ShowsNoSecondBusyCursorAndTheOuterOneRebuildsOnce) {
  wr32(kTestLocation + kLocationScene, 12);
  const std::uint32_t placed = make_thing(0x30030);
  const std::uint32_t accompanying = make_thing(0x30031);
  const std::uint32_t elsewhere = make_thing(0x30032);
  // All three start with walk area 4, and only the two on a list below may lose it.
  for (const std::uint32_t object : {placed, accompanying, elsewhere})
    wr32(object + kObjectWalkArea, 4);
  wr32(kTestLocation + location_list(LocationList::placed), make_list({placed}));
  wr32(kTestLocation + location_list(LocationList::accompanying), make_list({accompanying}));
  // The checks sit inside the fake because they concern order: the walk areas are already -1 when
  // the scene is set up, and the screen has not been redrawn yet.
  fake_neighbour(GameFn::location_setup_scene, [&](const RecordedCall&) {
    EXPECT_EQ(rds32(placed + kObjectWalkArea), -1);
    EXPECT_EQ(rds32(accompanying + kObjectWalkArea), -1);
    EXPECT_TRUE(calls_of(GameFn::redraw_location_screen).empty());
    return 0u;
  });

  EXPECT_EQ(act(outer_, 0), 0x8000u);
  // One call to show the cursor and one to restore it; a nested action with its own cursor would
  // make four.
  EXPECT_EQ(calls_of(GameFn::set_busy_cursor).size(), 2u);
  const std::vector<NeighbourCall> setup = calls_of(GameFn::location_setup_scene);
  ASSERT_EQ(setup.size(), 1u);
  // The current scene is set up again, with 0 as second argument.
  EXPECT_EQ(setup[0].arguments[0], 12u);
  EXPECT_EQ(setup[0].arguments[1], 0u);
  // This object is on neither list, so its walk area stays.
  EXPECT_EQ(rds32(elsewhere + kObjectWalkArea), 4);
  EXPECT_EQ(calls_of(GameFn::redraw_location_screen).size(), 1u);
  EXPECT_EQ(script_runs().size(), 2u);
}

TEST_F(NestedAction, LocationsWithoutAScreenAreNotRedrawn) {
  // Neither number filters objects by location, so the outer script still runs for an object of
  // location 3 and the rebuild is still asked for.
  for (const std::int32_t location : {0, 95}) {
    wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(location));
    EXPECT_EQ(act(outer_, 0), 0x8000u);
  }
  // One setup for each of the two rounds: the scene is rebuilt as usual, and only the redraw is
  // left out.
  EXPECT_EQ(calls_of(GameFn::location_setup_scene).size(), 2u);
  EXPECT_TRUE(calls_of(GameFn::redraw_location_screen).empty());
}

// Kind 2 falls back to the dialogue when no script is there. It receives the acting character,
// here 9, and the object.
TEST_F(ObjectActionTest, ScriptsOrTalkRunsTheConversationOfAnObjectWithoutScripts) {
  const std::uint32_t object = make_thing(kThing);
  fake_neighbour(GameFn::object_start_dialogue);
  EXPECT_EQ(act(object, 2, 9), 0u);
  const std::vector<NeighbourCall> talk = calls_of(GameFn::object_start_dialogue);
  ASSERT_EQ(talk.size(), 1u);
  EXPECT_EQ(talk[0].arguments[0], 9u);
  EXPECT_EQ(talk[0].arguments[1], object);
  EXPECT_EQ(act(0, 2), 0u);
  // The count is unchanged, so object 0 starts no conversation.
  EXPECT_EQ(calls_of(GameFn::object_start_dialogue).size(), 1u);
}

TEST_F(ObjectActionTest, ScriptsOrTalkQueuesTheProxysActionAfterTheScripts) {
  const std::uint32_t object = make_thing(kThing);
  // The point is kept in 16 bits, so x 0x12345 comes out as 0x2345, while -7 fits and stays.
  const std::uint32_t proxy = make_thing(kOtherThing, 0x12345, -7);
  wr32(object + kObjectProxy, kOtherThing);
  give_script(object, 2, 0x8000);
  // Tool 0x7002 and the point 1, 2 belong to the object's own action. The request queued for the
  // proxy has kind 0, no tool and the proxy's position instead.
  EXPECT_EQ(act(object, 2, kActor, 0x7002, 1, 2), 0x8000u);
  EXPECT_EQ(pending(kArrivalActions),
            (std::vector<ScriptRun>{{0, 0, proxy, -1, kActor, 0x2345, -7}}));
}

// A kind together with the assertion it must end at; scripts and walking resolve the proxy in
// different places.
struct ProxyEnd {
  std::uint8_t kind;
  AssertionFailure assertion;
};

TEST_F(ObjectActionTest, AProxyThatDoesNotResolveEndsTheGame) {
  const std::uint32_t object = make_thing(kThing);
  // The walk looks up its actor, so one must be loaded for kind 4 to get as far as the proxy.
  make_thing(kActor);
  wr32(object + kObjectProxy, 0x700000);
  give_script(object, 2, 0x8000);
  for (const ProxyEnd& end :
       {ProxyEnd{2, {0x5009B4, 0x5009A7, 0x5009CD, 0x5009B8, 1460, 0x5009F1}},
        ProxyEnd{4, {0x500A40, 0x500A33, 0x500A59, 0x500A44, 1505, 0x500A7D}}}) {
    arm_assertion(end.assertion);
    g_service_fakes = {};
    expect_game_end([&] { act(object, end.kind); });
    ASSERT_GE(g_service_fakes.prints.size(), 2u);
    // Running the action can print on its own before the end, so only the last two prints are kept
    // for the comparison. The check above makes sure that two exist, as the iterator would
    // otherwise lie before the beginning.
    g_service_fakes.prints.erase(g_service_fakes.prints.begin(), g_service_fakes.prints.end() - 2);
    expect_assertion(end.assertion);
    // The game's end cuts the action off before it clears its mark. Without this the next case
    // would count as a nested action.
    wr32(kActionInProgress.address(), 0);
  }
}

// Adds a loaded actor at (100, 100) and a walk that tests can let start or refuse through walks_.
// Every destination handed to the walk is collected in walked_to_.
class WalkAction : public ObjectActionTest {
 protected:
  void SetUp() override {
    ObjectActionTest::SetUp();
    actor_ = make_thing(kActor, 100, 100);
    fake_neighbour(GameFn::walk_object_to, [this](const RecordedCall& call) {
      // The second argument is the address of a point with two signed 16-bit coordinates. It is
      // read during the call, as the caller need not keep it longer.
      walked_to_.push_back({rds16(call.arguments[1]), rds16(call.arguments[1] + 2)});
      EXPECT_EQ(call.arguments[0], actor_);
      // The walk must be given the game's own function for its end, by its guest address.
      EXPECT_EQ(call.arguments[2], guest_address_of(GameFn::object_walk_ended));
      return walks_ ? 1u : 0u;
    });
  }
  struct Point {
    std::int32_t x, y;
    friend bool operator==(const Point&, const Point&) = default;
  };
  std::uint32_t actor_ = 0;
  bool walks_ = true;
  std::vector<Point> walked_to_;
};

TEST_F(WalkAction, WalksToTheObjectAndMarksTheWalk) {
  const std::uint32_t object = make_thing(kThing, 300, 0x18000);
  EXPECT_EQ(act(object, 4), 0u);
  // The y of 0x18000 is cut to 16 bits and read as signed, which gives -0x8000.
  EXPECT_EQ(walked_to_, (std::vector<Point>{{300, -0x8000}}));
  // The walk leaves a request of kind 4 on the actor itself, with the destination. It marks the
  // walk in the arrival list and has no script of its own.
  EXPECT_EQ(pending(kArrivalActions),
            (std::vector<ScriptRun>{{0, 4, actor_, -1, kActor, 300, -0x8000}}));
  // Bit 0 in the actor's change word is set by starting the walk.
  EXPECT_EQ(rd32(actor_ + kObjectChanges), 1u);
}

TEST_F(WalkAction, WithoutAnObjectWalksToThePoint) {
  // With object 0 the point comes from the arguments rather than from an object's position.
  EXPECT_EQ(act(0, 4, kActor, -1, 40, 50), 0u);
  EXPECT_EQ(walked_to_, (std::vector<Point>{{40, 50}}));
}

TEST_F(WalkAction, AnObjectWithAProxyQueuesAnActionOnTheProxyAndWalksThere) {
  const std::uint32_t object = make_thing(kThing, 300, 150);
  const std::uint32_t proxy = make_thing(kOtherThing, 250, 120);
  wr32(object + kObjectProxy, kOtherThing);
  EXPECT_EQ(act(object, 4), 0u);
  EXPECT_EQ(walked_to_, (std::vector<Point>{{250, 120}}));
  // The list shows the newest request first, so the proxy's action was queued before the walk's
  // mark. Both carry the proxy's position, not the object's (300, 150).
  EXPECT_EQ(pending(kArrivalActions),
            (std::vector<ScriptRun>{{0, 4, actor_, -1, kActor, 250, 120},
                                    {0, 0, proxy, -1, kActor, 250, 120}}));
}

TEST_F(WalkAction, AWalkToTheActorsOwnSpotRunsItsArrivalActionsAtOnce) {
  // The walk refuses to start, but the object stands at (100, 100) like the actor, so this counts
  // as having arrived.
  walks_ = false;
  const std::uint32_t object = make_thing(kThing, 100, 100);
  const std::uint32_t waiting = make_thing(kOtherThing);
  const std::uint32_t script = give_script(waiting, 1, 0x8000);
  const std::uint32_t request = make_context(1, waiting, -1, kActor);
  // Queue 0 is the arrival list; the request waits there until the actor arrives.
  game_call<GameFn::object_queue_action>(request, 0u);
  EXPECT_EQ(act(object, 4), 0u);
  EXPECT_EQ(script_runs(), (std::vector<ScriptRun>{{script, 1, waiting, -1, kActor, -1, -1}}));
  // The list is empty afterwards, so the waiting request ran once and no mark of a walk stayed
  // behind.
  EXPECT_EQ(rd32(kArrivalActions), 0u);
}

TEST_F(WalkAction, AWalkThatCannotStartElsewhereLeavesTheActorNotThere) {
  walks_ = false;
  // The object is 100 away from the actor, so a refused walk cannot pass for an arrival.
  const std::uint32_t object = make_thing(kThing, 200, 100);
  EXPECT_EQ(act(object, 4), kActionNotThere);
  EXPECT_EQ(rd32(kArrivalActions), 0u);
  // An actor that does not resolve walks nowhere.
  EXPECT_EQ(act(object, 4, 0x700000), 0u);
  // Still the one refused walk from before: the unknown actor never got as far as asking for one.
  EXPECT_EQ(walked_to_.size(), 1u);
}

// Adds objects that have something to say, and compares the arguments of the dialogue calls as
// flat lists of words.
class TalkAction : public WalkAction {
 protected:
  std::uint32_t talker(std::string_view text, std::int32_t x, std::int32_t y) {
    const std::uint32_t object = make_thing(kThing, x, y);
    poke_text(object + kObjectConversation, text);
    wr32(object + kObjectTalkFirst, 11);
    wr32(object + kObjectTalkSecond, 22);
    // This field is a signed 16-bit value; 0xFFFE is -2 and reaches the dialogue widened to
    // 0xFFFFFFFE, as talk_of expects.
    wr16(object + kObjectTalkThird, 0xFFFE);
    // The width decides how far beside the object an approaching actor stops.
    wr16(object + kObjectWidth, 30);
    return object;
  }
  // The arguments of all dialogue calls so far are strung together, so after several talks the
  // latest one is at the end.
  std::vector<std::uint32_t> talks() const {
    std::vector<std::uint32_t> words;
    for (const NeighbourCall& call : calls_of(GameFn::dialogue_run))
      words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    return words;
  }
  // The six words of one dialogue call for an object made by talker. The text is passed by its
  // address in the object, any leading mark included; the value 22 is expected and 11 is not.
  static std::vector<std::uint32_t> talk_of(std::uint32_t object, std::int32_t speaker) {
    return {3,  object,    static_cast<std::uint32_t>(speaker), object + kObjectConversation,
            22, 0xFFFFFFFE};
  }
};

TEST_F(TalkAction, AnEmptyTextGivesNothingToSayAndNoWalk) {
  // The object is far beyond talking distance, so a walk would show if the text were checked too
  // late.
  const std::uint32_t object = talker("", 900, 900);
  EXPECT_EQ(act(object, 5), kActionNothingToSay);
  EXPECT_EQ(act(0, 5), kActionNothingToSay);
  EXPECT_TRUE(walked_to_.empty());
  EXPECT_TRUE(calls_of(GameFn::dialogue_run).empty());
}

TEST_F(TalkAction, WithinTheDistanceTheTalkStartsAtOnce) {
  // Exactly 180 away.
  const std::uint32_t object = talker("Hello", 208, 244);
  EXPECT_EQ(act(object, 5), 0u);
  EXPECT_TRUE(walked_to_.empty());
  EXPECT_EQ(talks(), talk_of(object, kThing));
}

TEST_F(TalkAction, AMarkedTextIsSpokenByTheActor) {
  for (const std::string_view text : {"@Hi", "!Hi"}) {
    // Placed on the actor's own spot, so that distance plays no part.
    const std::uint32_t object = talker(text, 100, 100);
    act(object, 5);
    const std::vector<std::uint32_t> words = talks();
    // Earlier rounds are still in the list, hence only the last six words. The speaker is the
    // actor, where an unmarked text has the object's id.
    EXPECT_EQ(std::vector<std::uint32_t>(words.end() - 6, words.end()), talk_of(object, kActor));
  }
}

TEST_F(TalkAction, BeyondTheDistanceTheActorWalksBesideTheObjectFirst) {
  const std::uint32_t right = talker("Hello", 400, 100);
  EXPECT_EQ(act(right, 5), 0u);
  const std::uint32_t left = talker("Hello", 10, 300);
  // Mode 3 empties the arrival list without running the first talk, so that the expectation below
  // holds the requests of the second one alone.
  game_call<GameFn::object_run_pending>(0u, 3u);
  EXPECT_EQ(act(left, 5), 0u);
  // The actor stops one width, 30, to the side it comes from and 2 further down: 400 - 30 = 370
  // for the object on its right, 10 + 30 = 40 for the one on its left.
  EXPECT_EQ(walked_to_, (std::vector<Point>{{370, 102}, {40, 302}}));
  // The talk waits as kind 6, which never walks, so reaching the object cannot set off another
  // approach.
  EXPECT_EQ(pending(kArrivalActions), (std::vector<ScriptRun>{{0, 4, actor_, -1, kActor, 40, 302},
                                                              {0, 6, left, -1, kActor, -1, -1}}));
  EXPECT_TRUE(calls_of(GameFn::dialogue_run).empty());
}

TEST_F(TalkAction, FromLocation16OnAndForKind6TheTalkNeverWalks) {
  const std::uint32_t object = talker("Hello", 900, 900);
  // Kind 6 talks at once from the same distance at which kind 5 would walk in location 3.
  EXPECT_EQ(act(object, 6), 0u);
  wr32(kTestLocation + kLocationNumber, 16);
  EXPECT_EQ(act(object, 5), 0u);
  EXPECT_TRUE(walked_to_.empty());
  EXPECT_EQ(calls_of(GameFn::dialogue_run).size(), 2u);
}

TEST_F(TalkAction, AnActorThatIsNotLoadedLetsTheActingCharacterSpeak) {
  const std::uint32_t object = talker("@Hello", 900, 900);
  // Neither 5 nor 9 is loaded, so no distance can be measured and the talk starts without a walk.
  // The marked text is spoken by 5, the location's actor, and not by 9, which was passed to the
  // action.
  wr32(kTestLocation + kLocationActor, 5);
  EXPECT_EQ(act(object, 5, 9), 0u);
  EXPECT_EQ(talks(), talk_of(object, 5));
}

}  // namespace
