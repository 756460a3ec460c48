// The trigger test of script entries over one action and a few objects of
// the location: each condition passing and failing with its bit and debug
// line, the walk to a point too far away, the use counters, the skill dice,
// the list of characters given back on every way out, and the sound of the
// special action.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/script_test.h"

namespace {

// Trigger fields.
constexpr std::uint32_t kOther = 24;
constexpr std::uint32_t kActing = 28;
constexpr std::uint32_t kOtherX = 176, kOtherY = 180, kOtherDepth = 184;
constexpr std::uint32_t kPointX = 188, kPointY = 192;
// These fields are packed: radius, skill and uses are 16 bits wide, mode and counted one byte.
// Write them with wr16 and wr8, as a 32-bit write to the radius would also overwrite the skill.
constexpr std::uint32_t kRadius = 200, kSkill = 202, kUses = 204, kMode = 206, kCounted = 207;
// Slot fields.
constexpr std::uint32_t kRef = 0, kX = 4, kY = 8, kPlaceX = 16, kPlaceY = 20, kPlace36 = 24;
// Scene and presence are neighbouring bytes, while the state is a full word and the last one of
// the 36-byte slot.
constexpr std::uint32_t kScene = 28, kPresence = 29, kState = 32;
// Object fields.
constexpr std::uint32_t kObjFlags = 4, kObjState = 8, kObjDepth = 24;
constexpr std::uint32_t kObjPlaceX = 28, kObjPlaceY = 32, kObjPlace36 = 36, kObjScene = 48;
constexpr std::uint32_t kObjCompanion = 68, kObjSkill = 208, kObjChanges = 260;

constexpr std::int32_t kCurrentScene = 5;
constexpr std::int32_t kPlayerId = 3;
constexpr std::int32_t kOtherId = 0x20200;
constexpr std::int32_t kUnknownId = 0x7777;

void set(std::uint32_t address, std::int32_t value) {
  wr32(address, static_cast<std::uint32_t>(value));
}

// The records of the action: the script's object at (100, 50), the player
// character (id 3, a character in the current scene and in the placed
// list) at (110, 50), the other object at (30, 40, 7), an object that is no
// character, a character at its critical level and one not placed.
struct Scene {
  std::uint32_t context, trigger, script, player, other, thing, weary, absent;
  // Valid for i from 0 to 3: slot 3 starts at +140 and ends at +176, where the place of the other
  // object begins.
  std::uint32_t slot(std::uint32_t i) const { return trigger + 32 + 36 * i; }
};

// Each test starts from a trigger that asks for nothing and therefore answers 0x8000, then sets
// the fields it is about. The evaluator is the game's own, and the functions it calls to act, draw
// or search are replaced.
class Trigger : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    fake_neighbour(GameFn::object_resolve, [](const RecordedCall& call) {
      return game_call<GameFn::object_find>(call.arguments[0]);
    });
    // Answers a new list on each call, as the evaluator gives the list back when it is done with
    // it.
    fake_neighbour(GameFn::objects_test_condition, [](const RecordedCall& call) {
      std::vector<std::uint32_t> flagged;
      for (const std::uint32_t object : list_data(rd32(kLoadedObjects)))
        if ((rd32(object + kObjFlags) & call.arguments[0]) != 0) flagged.push_back(object);
      return make_list(flagged);
    });
    fake_neighbour(GameFn::object_queue_action);
    fake_neighbour(GameFn::object_do_action);
    // The draws come from the test in order. A test has to supply at least as many as the
    // evaluator asks for, since taking one from an empty queue is undefined.
    fake_neighbour(GameFn::random_range, [this](const RecordedCall&) {
      const std::uint32_t draw = draws_.front();
      draws_.pop_front();
      return draw;
    });

    const std::uint32_t location = current_location();
    set(location + kLocationScene, kCurrentScene);
    // The script's object and the player stand exactly 10 apart, which the distance cases rely on:
    // a radius of 10 still passes.
    s_.script = make_object(0x20100, 0, 100, 50);
    s_.player = character(kPlayerId, 110, 50, 9, 3);
    s_.other = make_object(kOtherId, 0, 30, 40);
    set(s_.other + kObjDepth, 7);
    s_.thing = make_object(0x20300, 0, 60, 70);
    s_.weary = character(4, 0, 0, 2, 2);
    s_.absent = character(5, 200, 60, 9, 3);
    // Moved out of the current scene, so this character at (200, 60) does not occupy a free point
    // there.
    wr8(s_.absent + kObjScene, 9);
    // The reference 16 in a trigger reaches the player through this record; with 0 here it finds
    // nobody.
    wr32(location + kLocationActorRecord, s_.player);
    wr32(location + location_list(LocationList::placed), make_list({s_.player, s_.thing}));
    // In the context the script's object is at +4, the other object's id at +8 and the acting
    // object's id at +12; cases overwrite these words directly.
    s_.context = make_context(0, s_.script, kOtherId, kPlayerId);
    s_.trigger = make_trigger();
  }

  // A character of the current scene with its condition and critical level.
  std::uint32_t character(std::int32_t id, std::int32_t x, std::int32_t y, std::int8_t condition,
                          std::int8_t critical) {
    const std::uint32_t object = make_object(id, 0x20, x, y);
    wr8(object + kObjScene, kCurrentScene);
    const std::uint32_t companion = fixture_block(40);
    // The condition is at +7 and the critical level at +9. Equal values already count as critical,
    // so the character made with 2 and 2 fails while one with 9 and 3 passes.
    wr8(companion + 7, static_cast<std::uint8_t>(condition));
    wr8(companion + 9, static_cast<std::uint8_t>(critical));
    wr32(object + kObjCompanion, companion);
    return object;
  }

  std::uint32_t evaluate() const {
    return game_call<GameFn::script_entry_evaluate>(s_.context, s_.trigger);
  }

  // The format of the last debug line, 0 without one.
  static std::uint32_t last_line() {
    return g_service_fakes.prints.empty() ? 0 : g_service_fakes.prints.back()[0];
  }

  Scene s_{};
  std::deque<std::uint32_t> draws_;
};

// The setup is a plain function pointer, so its lambdas cannot capture. They get the records as an
// argument, because the table is built before any test has made them.
struct TriggerCase {
  std::string name;
  void (*setup)(const Scene&);
  std::uint32_t result;
  std::uint32_t line;  // the last debug line; 0: none printed
  friend void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }
};

// A test that passes has 0x8000 set, and a failed one answers the bits of its failure instead.
// Bits can add up: naming the other object exactly gives 0x8000 + 0x2000 = 0xA000, and a distance
// asked without a loaded acting object gives 0x0010 + 0x0004 = 0x0014. A debug line alone is no
// failure, as the slots that do not resolve print one and still pass.
const std::vector<TriggerCase> kTriggerCases = {
    {"NothingToTestPasses", [](const Scene&) {}, 0x8000, 0},
    {"NoOtherObjectAskedButOneGiven", [](const Scene& s) { set(s.trigger + kOther, -2); }, 0x0002,
     0x4FFB52},
    {"NoOtherObjectAskedNoneGiven",
     [](const Scene& s) {
       set(s.trigger + kOther, -2);
       set(s.context + 8, -1);
     },
     0x8000, 0},
    {"TheOtherObjectNamedExactly", [](const Scene& s) { set(s.trigger + kOther, kOtherId); },
     0xA000, 0},
    {"AnotherOtherObjectNamed", [](const Scene& s) { set(s.trigger + kOther, 0x20300); }, 0x0002,
     0x4FFB83},
    {"AnOtherObjectThatDoesNotResolve", [](const Scene& s) { set(s.context + 8, kUnknownId); },
     0x0010, 0x4FFBB5},
    {"ADistanceWithoutTheActingObjectLoaded",
     [](const Scene& s) {
       wr16(s.trigger + kRadius, 10);
       set(s.context + 12, 9);
     },
     0x0014, 0x4FFBFF},
    {"TheActingObjectAtTheRadiusOfTheScriptsObject",
     [](const Scene& s) { wr16(s.trigger + kRadius, 10); }, 0x8000, 0},
    {"TheOtherObjectInPlace",
     [](const Scene& s) {
       set(s.trigger + kOtherX, 30);
       set(s.trigger + kOtherY, 40);
       set(s.trigger + kOtherDepth, 7);
     },
     0x8000, 0},
    {"TheOtherObjectAtAnotherDepth",
     [](const Scene& s) {
       set(s.trigger + kOtherX, 30);
       set(s.trigger + kOtherY, 40);
       set(s.trigger + kOtherDepth, 8);
     },
     0x0020, 0x4FFC2C},
    {"APlaceOfTheOtherObjectWithoutOne",
     [](const Scene& s) {
       set(s.trigger + kOtherX, 1);
       set(s.context + 8, -1);
     },
     0x8000, 0},
    {"AnotherActingObject", [](const Scene& s) { set(s.trigger + kActing, 5); }, 0x0080, 0x4FFC54},
    {"TheActingObjectNamed", [](const Scene& s) { set(s.trigger + kActing, kPlayerId); }, 0x8000,
     0},
    {"TheActingObjectNamedAs16", [](const Scene& s) { set(s.trigger + kActing, 16); }, 0x8000, 0},
    {"ASkillWithoutTheActingObjectLoaded",
     [](const Scene& s) {
       wr16(s.trigger + kSkill, 5);
       set(s.context + 12, 9);
     },
     0x0008, 0x4FFC7D},
    {"AFreePointWhereACharacterOfAnotherSceneStands",
     [](const Scene& s) {
       set(s.slot(0) + kX, 200);
       set(s.slot(0) + kY, 60);
     },
     0x8000, 0},
    {"AFreePointWhereACharacterStands",
     [](const Scene& s) {
       set(s.slot(1) + kX, 110);
       set(s.slot(1) + kY, 50);
     },
     0x0040, 0},
    {"AFreePointWithoutY", [](const Scene& s) { set(s.slot(0) + kX, 110); }, 0x8000, 0},
    {"AnObjectThatIsNoCharacterWithoutAState",
     [](const Scene& s) { set(s.slot(2) + kRef, 0x20300); }, 0x0200, 0x4FFD1F},
    {"AnObjectThatIsNoCharacterEndingTheTest",
     [](const Scene& s) {
       set(s.trigger + kOther, kOtherId);
       set(s.slot(0) + kRef, 0x20300);
       // A scene byte of 0xFE on an object that is no character ends the test at this slot. The
       // answer is the 0x2000 collected so far without 0x8000, and slot 1, which would add 0x0200
       // and a debug line, is not reached.
       wr8(s.slot(0) + kScene, 0xFE);
       set(s.slot(1) + kRef, 0x20300);
     },
     0x2000, 0},
    {"AnObjectThatIsNoCharacterInItsState",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 0x20300);
       set(s.slot(0) + kState, 2);
       wr8(s.thing + kObjState, 2);
     },
     0x8000, 0},
    {"AnObjectInAnotherState",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 0x20300);
       set(s.slot(0) + kState, 3);
       // The slot asks for state 3 and the object is in state 2, so the comparison is for
       // equality.
       wr8(s.thing + kObjState, 2);
     },
     0x1000, 0x4FFD09},
    {"ACharacterAtItsCriticalLevel", [](const Scene& s) { set(s.slot(0) + kRef, 4); }, 0x40000,
     0x4FFD45},
    {"ACharacterNotPlaced",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 5);
       // For a character, presence 1 asks for a place in the location's placed list, and character
       // 5 is not in it.
       wr8(s.slot(0) + kPresence, 1);
     },
     0x0080, 0x4FFD68},
    {"ThePlayerCharacterPlaced",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       wr8(s.slot(0) + kPresence, 1);
     },
     0x8000, 0},
    {"ACharacterCarriedThatMustNotBe",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       wr8(s.slot(0) + kPresence, 0);
       // 0x60 is the carried bit 0x40 together with the character bit 0x20; writing 0x40 alone
       // would turn the player into an object that is no character.
       wr8(s.player + kObjFlags, 0x60);
     },
     0x0100, 0x4FFD8E},
    {"AnObjectCarriedThatMustBe",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 0x20300);
       set(s.slot(0) + kState, 0);
       // The state is set as well, because a slot naming an object that is no character fails with
       // 0x0200 when it asks for no state. Presence 1 then asks for the carried bit.
       wr8(s.slot(0) + kPresence, 1);
       wr8(s.thing + kObjFlags, 0x40);
     },
     0x8000, 0},
    {"AnObjectNotCarriedThatMustBe",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 0x20300);
       set(s.slot(0) + kState, 0);
       wr8(s.slot(0) + kPresence, 1);
     },
     0x0100, 0x4FFD8E},
    {"AnObjectAtAnotherX",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       set(s.slot(0) + kX, 111);
       set(s.slot(0) + kY, 50);
     },
     0x0040, 0x4FFDB5},
    {"AnObjectAtAnotherY",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       set(s.slot(0) + kX, 110);
       set(s.slot(0) + kY, 51);
     },
     0x0040, 0x4FFDD5},
    {"AnObjectWithAnotherPlaceTriple",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       set(s.slot(0) + kPlaceX, 1);
       set(s.slot(0) + kPlaceY, 2);
       set(s.slot(0) + kPlace36, 3);
       set(s.player + kObjPlaceX, 1);
       set(s.player + kObjPlaceY, 2);
       set(s.player + kObjPlace36, 4);
     },
     0x0040, 0x4FFE33},
    {"AnObjectInAnotherScene",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       // The player is in scene 5, so asking for scene 6 fails.
       wr8(s.slot(0) + kScene, 6);
     },
     0x0400, 0x4FFE4B},
    {"AnObjectMeetingEveryCondition",
     [](const Scene& s) {
       set(s.slot(3) + kRef, kPlayerId);
       set(s.slot(3) + kState, 0);
       // Every field of the slot is given and matches, so no debug line is printed, unlike for a
       // slot that names an object and asks for nothing.
       wr8(s.slot(3) + kPresence, 1);
       set(s.slot(3) + kX, 110);
       set(s.slot(3) + kY, 50);
       set(s.slot(3) + kPlaceX, 0);
       set(s.slot(3) + kPlaceY, 0);
       set(s.slot(3) + kPlace36, 0);
       wr8(s.slot(3) + kScene, kCurrentScene);
     },
     0x8000, 0},
    {"AnObjectWithoutConditions", [](const Scene& s) { set(s.slot(0) + kRef, 16); }, 0x8000,
     0x4FFE6F},
    {"ASlotObjectThatDoesNotResolvePasses",
     [](const Scene& s) { set(s.slot(0) + kRef, kUnknownId); }, 0x8000, 0x4FFCEB},
    {"NoPlayerCharacterForTheSlotPasses",
     [](const Scene& s) {
       set(s.slot(0) + kRef, 16);
       // Without the actor record the reference 16 resolves to nobody, which is treated like an
       // unknown id: a line is printed and the slot passes.
       wr32(current_location() + kLocationActorRecord, 0);
     },
     0x8000, 0x4FFCEB},
    {"TheLastSlotIsTestedToo",
     [](const Scene& s) {
       set(s.slot(0) + kRef, kUnknownId);
       set(s.slot(3) + kRef, 0x20300);
     },
     0x0200, 0x4FFD1F},
};

class TriggerConditions : public Trigger, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerConditions, AnswerTheirBitAndDebugLine) {
  const TriggerCase& c = GetParam();
  // Runs after SetUp, so a case changes freshly made records and leaves nothing to the next one.
  c.setup(s_);
  EXPECT_EQ(evaluate(), c.result);
  EXPECT_EQ(last_line(), c.line);
  // No case may start a walk; the one with a failing distance has no loaded acting object that
  // could walk.
  EXPECT_TRUE(calls_of(GameFn::object_do_action).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerConditions, ::testing::ValuesIn(kTriggerCases),
                         [](const auto& test) { return test.param.name; });

TEST_F(Trigger, DebugLinesNameTheValuesCompared) {
  // The expected lines below are the address of the format followed by one word for each
  // conversion in it, so the number of conversions written here matters.
  poke_text(0x4FFB83, "%x %x %x");
  poke_text(0x4FFCA0, "%d");
  poke_text(0x4FFE6F, "%x");
  set(s_.trigger + kOther, 0x20300);
  evaluate();
  set(s_.trigger + kOther, -1);
  // Mode 7 neither counts nor blocks, so the test goes on to the slot and prints both lines in one
  // evaluation.
  wr8(s_.trigger + kMode, 7);
  // As a signed 16-bit number this is -2, which is printed widened to 0xFFFFFFFE.
  wr16(s_.trigger + kUses, 0xFFFE);
  set(s_.slot(0) + kRef, 16);
  evaluate();
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {0x4FFB83, 0x20100, 0x20300, kOtherId},
                                        {0x4FFCA0, 0xFFFFFFFE},
                                        {0x4FFE6F, kPlayerId},
                                    }));
}

// The player at (110, 50) is 90 away in x from the point, well beyond the radius of 5. Being too
// far away adds 0x0004 but keeps 0x8000, and the 0x2000 of a named other object is kept too,
// giving 0xA004.
TEST_F(Trigger, AnActingObjectTooFarAwayQueuesTheActionAndWalksToThePoint) {
  wr16(s_.trigger + kRadius, 5);
  set(s_.trigger + kPointX, 200);
  set(s_.trigger + kPointY, 60);
  EXPECT_EQ(evaluate(), 0x8004u);
  set(s_.trigger + kOther, kOtherId);
  EXPECT_EQ(evaluate(), 0xA004u);
  // Each time a copy of the action is queued for later, then the walk of
  // no object starts.
  std::vector<NeighbourCall> actions;
  for (const NeighbourCall& call : neighbour_calls()) {
    // Just the two arguments that matter are kept of this call, while the walk is compared with
    // all its recorded ones.
    if (call.function == GameFn::object_queue_action)
      actions.push_back({call.function, {call.arguments[0], call.arguments[1]}});
    if (call.function == GameFn::object_do_action) actions.push_back(call);
  }
  const NeighbourCall queued{GameFn::object_queue_action, {s_.context, 0}};
  const NeighbourCall walk{GameFn::object_do_action, {0, 4, kPlayerId, 0xFFFFFFFF, 200, 60}};
  EXPECT_EQ(actions, (std::vector<NeighbourCall>{queued, walk, queued, walk}));
  EXPECT_EQ(last_line(), 0x4FFBDFu);
}

// With radius 0 the place measured from decides alone: a carried object passes, as the actor is at
// distance 0 from itself, while the same object put down is 10 away at (100, 50).
TEST_F(Trigger, ACarriedScriptObjectIsMeasuredFromTheActingObject) {
  wr16(s_.trigger + kRadius, 0);
  wr8(s_.script + kObjFlags, 0x40);
  EXPECT_EQ(evaluate(), 0x8000u);
  wr8(s_.script + kObjFlags, 0);
  EXPECT_EQ(evaluate(), 0x8004u);
}

// The two lists run in parallel, one element for each evaluation, so uses_after needs at least as
// many elements as results.
struct CounterCase {
  std::string name;
  std::int8_t mode;
  std::int16_t uses;
  std::vector<std::uint32_t> results;
  std::vector<std::int16_t> uses_after;
  friend void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.name; }
};

class TriggerCounter : public Trigger, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(TriggerCounter, CountsEachTestAndMarksTheObject) {
  const CounterCase& c = GetParam();
  wr8(s_.trigger + kMode, static_cast<std::uint8_t>(c.mode));
  wr16(s_.trigger + kUses, static_cast<std::uint16_t>(c.uses));
  // The same trigger is evaluated again and again, so each test starts from the count the last one
  // left.
  for (std::size_t i = 0; i < c.results.size(); ++i) {
    EXPECT_EQ(evaluate(), c.results[i]) << "test " << i;
    EXPECT_EQ(rds16(s_.trigger + kUses), c.uses_after[i]) << "test " << i;
  }
  EXPECT_EQ(rd8(s_.trigger + kCounted), 1u);
  // Counting is recorded on the script's object too, in its change bits, even when the mode leaves
  // the count as it was.
  EXPECT_EQ(rd32(s_.script + kObjChanges), 0x20u);
}

// Mode 1 lowers the count at every test and passes just when it finds 0: from 2 the tests leave 1,
// 0, -1 and -2, and the third one passes. Mode 0 lowers a positive count and passes, and refuses
// at 0 or below without changing it. Mode 2 passes and leaves the count alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, TriggerCounter,
    ::testing::Values(
        CounterCase{
            "DelayedUseWaitsItsCount", 1, 2, {0x10000, 0x10000, 0x8000, 0x10000}, {1, 0, -1, -2}},
        CounterCase{"LimitedUsesRunOut", 0, 1, {0x8000, 0x20000, 0x20000}, {0, 0, 0}},
        CounterCase{"NoUsesLeft", 0, -3, {0x20000}, {-3}},
        CounterCase{"OtherModesCountWithoutBlocking", 2, 5, {0x8000, 0x8000}, {5, 5}}),
    [](const auto& test) { return test.param.name; });

// The counter comes before the slots, so a use is spent, from 2 to 1, although the slot then fails
// the test.
TEST_F(Trigger, TheCounterIsUsedBeforeALaterConditionFails) {
  wr8(s_.trigger + kMode, 0);
  wr16(s_.trigger + kUses, 2);
  set(s_.slot(0) + kRef, 0x20300);
  EXPECT_EQ(evaluate(), 0x0200u);
  EXPECT_EQ(rds16(s_.trigger + kUses), 1);
}

TEST_F(Trigger, TheCounterLeavesAContextWithoutObjectAlone) {
  wr8(s_.trigger + kMode, 0);
  wr16(s_.trigger + kUses, 1);
  set(s_.context + 4, 0);
  // With the object's address 0, its change bits would lie at 260, or 0x104. Comparing the first
  // 0x200 bytes therefore shows a write through the null address.
  const std::vector<std::uint8_t> low_memory = peek_bytes(0, 0x200);
  EXPECT_EQ(evaluate(), 0x8000u);
  EXPECT_EQ(peek_bytes(0, 0x200), low_memory);
}

// The skill texts are formatted with four digits: each digit of the skill
// above the acting object's is one draw of their difference.
TEST_F(Trigger, EachHigherSkillDigitIsOneDrawAndADrawOfOneFails) {
  poke_text(0x4FFC73, "%04d");
  poke_text(0x4FFC78, "%04d");
  wr16(s_.trigger + kSkill, 5392);
  wr16(s_.player + kObjSkill, 4321);
  // 5392 against 4321 compares digit by digit: 5 over 4 draws with 1, the equal 3s draw nothing, 9
  // over 2 draws with 7 and 2 over 1 draws with 1. The 2 in the second draw passes, so it is 1
  // that fails and not every draw above 0.
  draws_ = {0, 2, 0};
  EXPECT_EQ(evaluate(), 0x8000u);
  // The second draw fails, so the last digit is not drawn for; this is why the ranges below end
  // with 1 and 7.
  draws_ = {0, 1};
  EXPECT_EQ(evaluate(), 0x0008u);
  EXPECT_EQ(last_line(), 0x4FFC7Du);
  std::vector<std::uint32_t> ranges;
  for (const NeighbourCall& call : calls_of(GameFn::random_range))
    ranges.push_back(call.arguments[0]);
  EXPECT_EQ(ranges, (std::vector<std::uint32_t>{1, 7, 1, 1, 7}));
}

// Each digit of 1234 is below the one at its place in 5678. No draws are supplied, so the
// evaluator must not ask for one.
TEST_F(Trigger, ASkillAtMostTheActorsDrawsNothing) {
  poke_text(0x4FFC73, "%04d");
  poke_text(0x4FFC78, "%04d");
  wr16(s_.trigger + kSkill, 1234);
  wr16(s_.player + kObjSkill, 5678);
  EXPECT_EQ(evaluate(), 0x8000u);
  EXPECT_TRUE(calls_of(GameFn::random_range).empty());
}

TEST_F(Trigger, SkillTextsLongerThanTheirBuffersAreCut) {
  // Each text would fill 40 bytes; both are cut to 11 characters.
  poke_text(0x4FFC73, "%d-0123456789012345678901234567890123");
  poke_text(0x4FFC78, "%d-0123456789012345678901234567890123");
  wr16(s_.trigger + kSkill, 9);
  wr16(s_.player + kObjSkill, 8);
  draws_ = {0};
  // The guest stack pointer has to be the same after the call, which shows that the long texts
  // leave the stack balanced.
  const std::uint32_t esp = g_cpu.esp;
  EXPECT_EQ(evaluate(), 0x8000u);
  EXPECT_EQ(g_cpu.esp, esp);
  // The cut texts differ in their first character alone, 9 against 8, so one draw is made.
  EXPECT_EQ(calls_of(GameFn::random_range).size(), 1u);
}

TEST_F(Trigger, TheListOfCharactersIsGivenBackOnEveryWayOut) {
  struct Exit {
    const char* name;
    void (*setup)(const Scene&);
    std::uint32_t result;
  };
  // One case for each way to leave the evaluator after the list was made: the end of the test, a
  // free point, a failing slot and a slot that ends the test.
  const Exit exits[] = {
      {"passing", [](const Scene&) {}, 0x8000},
      {"at an occupied free point",
       [](const Scene& s) {
         set(s.slot(2) + kX, 110);
         set(s.slot(2) + kY, 50);
       },
       0x0040},
      {"at a later slot", [](const Scene& s) { set(s.slot(3) + kRef, 0x20300); }, 0x0200},
      {"ended by a slot",
       [](const Scene& s) {
         set(s.slot(3) + kRef, 0x20300);
         // With no other object named there is no 0x2000 to keep, so ending the test here answers
         // plain 0.
         wr8(s.slot(3) + kScene, 0xFE);
       },
       0},
  };
  // The nodes of each list made.
  std::vector<std::vector<std::uint32_t>> lists;
  // Does the work of the fixture's fake, but also notes the nodes of each list, so they can be
  // looked up after the evaluator has returned.
  fake_neighbour(GameFn::objects_test_condition, [&lists](const RecordedCall& call) {
    EXPECT_EQ(call.arguments[0], 0x20u);
    std::vector<std::uint32_t> flagged;
    for (const std::uint32_t object : list_data(rd32(kLoadedObjects)))
      if ((rd8(object + kObjFlags) & 0x20) != 0) flagged.push_back(object);
    const std::uint32_t list = make_list(flagged);
    lists.push_back(list_nodes(list));
    return list;
  });
  for (const Exit& exit : exits) {
    SCOPED_TRACE(exit.name);
    lists.clear();
    // A new trigger for each case, so the slots set by the case before do not carry over.
    s_.trigger = make_trigger();
    // Two free points that nobody occupies: the list is made once.
    set(s_.slot(0) + kX, 1);
    set(s_.slot(0) + kY, 1);
    set(s_.slot(1) + kX, 2);
    set(s_.slot(1) + kY, 2);
    exit.setup(s_);
    EXPECT_EQ(evaluate(), exit.result);
    // Two or more free points share one list, whose three nodes are the player and the characters
    // 4 and 5. The character in another scene is on it as well, since the flag alone selects.
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 3u);
    for (const std::uint32_t node : lists[0]) EXPECT_FALSE(node_in_use(node));
  }
}

TEST_F(Trigger, TheSpecialActionLoadsItsSoundOnceAndPlaysItWhenSilent) {
  // The object has to exist, as an other object that does not resolve would already fail the test
  // with 0x0010.
  make_object(0x7001);
  set(s_.context + 8, 0x7001);
  constexpr std::uint32_t kSound = 0x00B00000;
  fake_neighbour(GameFn::sound_load, kSound);
  fake_neighbour(GameFn::get_sound_volume, 0x5000);
  fake_neighbour(GameFn::sound_play);
  std::uint32_t playing = 0;
  // Captured by reference, so the test changes the answer between evaluations by assigning to the
  // variable.
  fake_neighbour(GameFn::sound_is_playing, [&playing](const RecordedCall&) { return playing; });
  EXPECT_EQ(evaluate(), 0x8000u);
  playing = 0xFFFFFF00;  // only al answers
  EXPECT_EQ(evaluate(), 0x8000u);
  playing = 1;
  EXPECT_EQ(evaluate(), 0x8000u);
  // The loaded sound is kept in this global, so the later evaluations find it and do not load it
  // again.
  EXPECT_EQ(rd32(0x60FD8C), kSound);
  // Each call with the arguments it takes.
  std::vector<NeighbourCall> sound;
  for (const NeighbourCall& call : neighbour_calls()) {
    // Cuts a recorded call to the words its function takes, so that words beyond them do not enter
    // the comparison.
    const auto words = [&call](std::size_t n) {
      return std::vector<std::uint32_t>(call.arguments.begin(), call.arguments.begin() + n);
    };
    if (call.function == GameFn::sound_load) sound.push_back({call.function, words(3)});
    if (call.function == GameFn::sound_is_playing) sound.push_back({call.function, words(1)});
    if (call.function == GameFn::sound_play) sound.push_back({call.function, words(2)});
  }
  const NeighbourCall asked{GameFn::sound_is_playing, {kSound}};
  const NeighbourCall played{GameFn::sound_play, {kSound, 0x5000}};
  // The sound is loaded once, and before each play it is asked whether it is still playing. The
  // third evaluation finds it playing and starts nothing.
  EXPECT_EQ(sound,
            (std::vector<NeighbourCall>{
                {GameFn::sound_load, {0x4FFEB9, 0, 0}}, asked, played, asked, played, asked}));
}

TEST_F(Trigger, AFailedTestPlaysNoSound) {
  make_object(0x7001);
  set(s_.context + 8, 0x7001);
  set(s_.trigger + kActing, 5);
  EXPECT_EQ(evaluate(), 0x0080u);
  // The global is still 0, so a failed test does not even load the sound.
  EXPECT_EQ(rd32(0x60FD8C), 0u);
}

}  // namespace
