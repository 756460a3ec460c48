// The tools' built-in effects in the use action: the conversation names
// that the name and greeting tools give a character, and the counter tool
// that spends an actor's counter on an object's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/object_action_test.h"

namespace {

// Flag bit that marks a tool as carried. The fixture sets it on the four tools, and a test takes a
// tool away by writing 0 to the same flags byte.
constexpr std::uint8_t kCarried = 0x40;
constexpr std::int32_t kCharacter = 2;

// Base of the tool tests. It makes the four tools as carried objects, puts the name texts at the
// addresses the game reads them from, and turns the conversation into a recorder of the name it
// was given.
class ToolAction : public ObjectActionTest {
 protected:
  void SetUp() override {
    ObjectActionTest::SetUp();
    for (const std::int32_t tool : {kNameTool, kSoundTool, kGreetingTool, kCounterTool})
      wr8(make_thing(tool) + kObjectFlags, kCarried);
    // The name texts and formats of the game's data.
    poke_text(0x5008F3, "G1");
    poke_text(0x500906, "G2");
    poke_text(0x50092D, "G3-%d");
    poke_text(0x500919, "G4-%d");
    poke_text(0x5008FC, "N1-%d");
    poke_text(0x50090F, "N2-%d");
    poke_text(0x500937, "N3-%d");
    poke_text(0x500923, "N4-%d");
    poke_text(0x500941, "Self");
    // The name is copied out of guest memory during the call, so the tests compare texts and not
    // addresses. The 0 returned stands for the conversation's own result.
    fake_neighbour(GameFn::dialogue_run, [this](const RecordedCall& call) {
      names_.push_back(peek_text(call.arguments[3]));
      return 0u;
    });
  }
  std::vector<std::string> names_;
};

// One use of a name tool on the character: start, counter and threshold set up its companion, and
// the remaining fields are the name spoken, the counter left behind and whether the object is
// activated.
struct NameCase {
  std::string name;
  std::int32_t tool, actor;
  std::int8_t start, counter, threshold;
  std::string spoken;
  std::int8_t counter_after;
  bool activated;
  // Makes a failing case print as its name instead of a dump of its bytes.
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

class NameTools : public ToolAction, public ::testing::WithParamInterface<NameCase> {};

// The name depends on whether the counter equals its start value, equals its threshold, is below
// zero or is none of these: start 9, counter -3 and threshold 4 give "G3-17". The name tool leaves
// the counter alone. The greeting tool moves it in the last two states, from -3 to the threshold 4
// for actor 3, but to 6 for actor 5, who also activates the object.
TEST_P(NameTools, GiveTheCharacterTheNameOfItsCounterState) {
  const NameCase& c = GetParam();
  const std::uint32_t character = make_thing(kCharacter);
  // The counter is the top byte of the companion's word +4, whose sign it
  // gives.
  const std::uint32_t companion = give_companion(character, c.start, c.counter, c.threshold);
  const std::uint32_t script = give_script(character, 0, 0x8000);
  // The script is there only to be passed over: running it fails the test at once.
  on_script(script, [] { ADD_FAILURE() << "the scripts of a character do not run for a tool"; });

  EXPECT_EQ(act(character, 0, c.actor, c.tool), 0x8000u);
  EXPECT_EQ(names_, std::vector<std::string>{c.spoken});
  EXPECT_EQ(rds8(companion + kCompanionCounter), c.counter_after);
  EXPECT_EQ(calls_of(GameFn::object_activate).size(), c.activated ? 1u : 0u);
  // The second character of the name tells the state: '3' in "G3-17" and '4' in "G4-17" are the
  // greetings that change the counter, and just those must call object_ext4_get once.
  const bool greeting_changed = c.tool == kGreetingTool && c.spoken[1] >= '3';
  EXPECT_EQ(calls_of(GameFn::object_ext4_get).size(), greeting_changed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTools,
    ::testing::Values(
        NameCase{"GreetingAtTheStartValue", kGreetingTool, 3, 5, 5, 2, "G1", 5, false},
        NameCase{"GreetingAtTheThreshold", kGreetingTool, 3, 9, 4, 4, "G2", 4, false},
        NameCase{"GreetingBelowZero", kGreetingTool, 3, 9, -3, 4, "G3-17", 4, false},
        NameCase{"GreetingBelowZeroByActor5", kGreetingTool, 5, 9, -3, 4, "G3-17", 6, true},
        NameCase{"GreetingOtherwise", kGreetingTool, 3, 9, 1, 4, "G4-17", 4, false},
        NameCase{"GreetingOtherwiseByActor5", kGreetingTool, 5, 9, 1, 4, "G4-17", 8, true},
        NameCase{"NameAtTheStartValue", kNameTool, 3, 5, 5, 2, "N1-8", 5, false},
        NameCase{"NameAtTheThreshold", kNameTool, 3, 9, 4, 4, "N2-17", 4, false},
        NameCase{"NameBelowZero", kNameTool, 3, 9, -3, 4, "N3-35", -3, false},
        NameCase{"NameOtherwise", kNameTool, 3, 9, 1, 4, "N4-26", 1, false},
        NameCase{"NameOnItself", kNameTool, kCharacter, 9, 1, 4, "Self", 1, false}),
    [](const auto& test) { return test.param.name; });

TEST_F(ToolAction, TheConversationRunsInTheCharactersLocationWithTheActor) {
  const std::uint32_t character = make_thing(kCharacter);
  give_companion(character, 5, 5, 2);
  EXPECT_EQ(act(character, 0, 7, kGreetingTool), 0x8000u);
  const std::vector<NeighbourCall> talk = calls_of(GameFn::dialogue_run);
  ASSERT_EQ(talk.size(), 1u);
  // Argument 3 is the address of the name, compared with itself because its value does not matter
  // here; the other five are fixed.
  EXPECT_EQ(talk[0].arguments, (std::vector<std::uint32_t>{0, character, 7, talk[0].arguments[3],
                                                           0xFFFFFFFF, 0xFFFFFFFF}));
}

// Each half lacks one condition: first the tool is carried but there is no companion, then the
// companion exists but the tool's flags are cleared. The character's script would answer 0x8000,
// so a result of 0 also shows that it was not used instead.
TEST_F(ToolAction, AToolThatIsNotCarriedOrACharacterWithoutCounterHasNoEffect) {
  const std::uint32_t character = make_thing(kCharacter);
  give_script(character, 0, 0x8000);
  EXPECT_EQ(act(character, 0, kActor, kNameTool), 0u);
  give_companion(character, 5, 5, 2);
  wr8(game_call<GameFn::object_find>(kNameTool) + kObjectFlags, 0);
  EXPECT_EQ(act(character, 0, kActor, kNameTool), 0u);
  EXPECT_TRUE(names_.empty());
  EXPECT_TRUE(script_runs().empty());
}

// The greeting tool names characters only, and the sound tool names nobody, so both uses fall
// through to the target's own scripts and return their answer.
TEST_F(ToolAction, OnOtherObjectsAndAsTheSoundToolTheToolsAreUsedByScripts) {
  const std::uint32_t thing = make_thing(0x30040);
  const std::uint32_t character = make_thing(kCharacter);
  give_companion(character, 5, 5, 2);
  const std::uint32_t thing_script = give_script(thing, 0, 0x8000);
  const std::uint32_t character_script = give_script(character, 0, 0x8000);
  EXPECT_EQ(act(thing, 0, kActor, kGreetingTool), 0x8000u);
  EXPECT_EQ(act(character, 0, kActor, kSoundTool), 0x8000u);
  ASSERT_EQ(script_runs().size(), 2u);
  EXPECT_EQ(script_runs()[0].script, thing_script);
  EXPECT_EQ(script_runs()[1].script, character_script);
  EXPECT_TRUE(names_.empty());
}

// The actor's counter is 5 over a threshold of 1, so it can be spent; the object's is 6 over a
// threshold of 3. Each test changes one of these values, or a companion byte, to reach another
// branch.
class CounterTool : public ToolAction {
 protected:
  void SetUp() override {
    ToolAction::SetUp();
    wr32(kTestLocation + kLocationLevel, 2);
    actor_ = make_thing(kActor);
    actor_companion_ = give_companion(actor_, 0, 5, 1);
    object_ = make_thing(0x30050);
    companion_ = give_companion(object_, 0, 6, 3);
    // No stage, spent at any level, nothing after.
    wr8(companion_ + kCompanionByte12, 0xFF);
    wr8(companion_ + kCompanionByte13, 1);
    // With the level at 2, a value of 100 keeps the second scripts from running after the change
    // until a test lowers it.
    wr8(companion_ + kCompanionByte14, 100);
    wr32(kGameClock, 5000);
  }
  std::uint32_t use() { return act(object_, 0, kActor, kCounterTool); }
  std::uint32_t actor_ = 0, actor_companion_ = 0, object_ = 0, companion_ = 0;
};

TEST_F(CounterTool, IsRefusedWithoutACounterToSpendOrOneToSpendItOn) {
  wr8(actor_companion_ + kCompanionCounter, 1);  // at its threshold
  EXPECT_EQ(use(), kActionToolRefused);
  // 0xF0 is -16 as a signed byte, so a counter of 0 passes the threshold comparison and is refused
  // only for not being above zero.
  wr8(actor_companion_ + kCompanionThreshold, 0xF0);
  wr8(actor_companion_ + kCompanionCounter, 0);  // above it, but not above zero
  EXPECT_EQ(use(), kActionToolRefused);
  wr8(actor_companion_ + kCompanionCounter, 5);
  wr32(object_ + kObjectCompanion, 0);
  EXPECT_EQ(use(), kActionToolRefused);
  wr32(object_ + kObjectCompanion, companion_);
  wr32(object_ + kObjectId, 16);  // characters have no counter to spend on
  EXPECT_EQ(use(), kActionToolRefused);
  // No object at all is refused as well.
  EXPECT_EQ(act(0, 0, kActor, kCounterTool), kActionToolRefused);
  EXPECT_TRUE(calls_of(GameFn::object_animate_blocking).empty());
  EXPECT_TRUE(script_runs().empty());
}

// These cases return 0, unlike the refusals: the tool does not apply, whether the actor has no
// companion, the actor id 0x700000 belongs to no object made here, or the tool is not carried.
TEST_F(CounterTool, AnActorWithoutCounterOrAToolNotCarriedHasNoEffect) {
  wr32(actor_ + kObjectCompanion, 0);
  EXPECT_EQ(use(), 0u);
  EXPECT_EQ(act(object_, 0, 0x700000, kCounterTool), 0u);
  wr32(actor_ + kObjectCompanion, actor_companion_);
  wr8(game_call<GameFn::object_find>(kCounterTool) + kObjectFlags, 0);
  EXPECT_EQ(use(), 0u);
  EXPECT_TRUE(script_runs().empty());
}

// Bit 0x800 or bit 0x4 beside 0x8000 in the scripts' answer ends the use. The answer is returned
// unchanged, and the counter keeps its 6.
TEST_F(CounterTool, TheObjectsScriptsCanStopItBeforeTheGesture) {
  for (const std::uint32_t answer : {0x8800u, 0x8004u}) {
    give_script(object_, 0, answer);
    EXPECT_EQ(use(), answer);
  }
  EXPECT_TRUE(calls_of(GameFn::object_animate_blocking).empty());
  EXPECT_EQ(rds8(companion_ + kCompanionCounter), 6);
}

// The counter goes 6, 4, 2 against a threshold of 3, so the second use is the one that crosses it.
TEST_F(CounterTool, SpendsByTheLevelAndRunsTheThresholdScriptsOnce) {
  give_script(object_, 0, 0x8002);
  const std::uint32_t threshold = recording_script(0x8000 | 0x0002 | 0x10);
  wr32(companion_ + kCompanionThresholdScripts, threshold);
  // Level 2, byte +13 1: 2 - 1 + 1 = 2 spent each use; bit 0x2 is cleared.
  EXPECT_EQ(use(), 0x8000u);
  EXPECT_EQ(rds8(companion_ + kCompanionCounter), 4);
  EXPECT_EQ(rd8(companion_ + kCompanionThresholdDone), 0);
  EXPECT_EQ(rd32(companion_ + kCompanionFlags), 4u);
  const std::vector<NeighbourCall> gesture = calls_of(GameFn::object_animate_blocking);
  ASSERT_EQ(gesture.size(), 1u);
  EXPECT_EQ(gesture[0].arguments[0], actor_);
  EXPECT_EQ(gesture[0].arguments[1], object_);

  // The threshold scripts answer 0x8012; without bit 0x2 that gives 0x8010.
  EXPECT_EQ(use(), 0x8010u);
  EXPECT_EQ(rds8(companion_ + kCompanionCounter), 2);
  EXPECT_EQ(rd8(companion_ + kCompanionThresholdDone), 1);
  EXPECT_EQ(rd32(companion_ + kCompanionCrossingTime), 5000u);
  EXPECT_EQ(rd32(companion_ + kCompanionCrossingTimeCopy), 5000u);
  // The done byte set by the crossing keeps the threshold scripts, and so their bit 0x10, out of
  // this third use.
  EXPECT_EQ(use(), 0x8000u);
  EXPECT_EQ(calls_of(GameFn::object_ext4_get).size(), 3u);
  std::vector<std::uint32_t> scripts;
  for (const ScriptRun& run : script_runs()) scripts.push_back(run.script);
  // The object's own scripts are recorded too, so only the runs of the threshold script are
  // counted.
  EXPECT_EQ(std::count(scripts.begin(), scripts.end(), threshold), 1);
}

// 1 - 2 = -1 takes the counter below zero, and the zero scripts' 0x40 is joined to 0x8000.
TEST_F(CounterTool, ACounterBelowZeroRunsTheZeroScripts) {
  const std::uint32_t zero = recording_script(0x40);
  wr32(companion_ + kCompanionZeroScripts, zero);
  wr8(companion_ + kCompanionCounter, 1);
  EXPECT_EQ(use(), 0x8040u);
  EXPECT_EQ(rds8(companion_ + kCompanionCounter), -1);
  EXPECT_EQ(script_runs().back().script, zero);
  // The counter wraps in eight bits.
  wr8(companion_ + kCompanionCounter, 0x81);
  use();
  EXPECT_EQ(rds8(companion_ + kCompanionCounter), 127);
}

TEST_F(CounterTool, TheStageScriptsRunByTheLevel) {
  const std::uint32_t second = recording_script(0x20);
  wr32(companion_ + kCompanionSecondScripts, second);
  // A stage at or above the level runs before the change.
  wr8(companion_ + kCompanionByte12, 2);
  // Stage 2 reaches level 2, so the second scripts run once and their 0x20 joins the result; byte
  // +14 is still 100, so they do not run again afterwards.
  EXPECT_EQ(use(), 0x8020u);
  ASSERT_EQ(script_runs().size(), 1u);
  // No stage: after the change, once byte +14 is at most the level.
  wr8(companion_ + kCompanionByte12, 0xFF);
  wr8(companion_ + kCompanionByte14, 2);
  EXPECT_EQ(use(), 0x8020u);
  EXPECT_EQ(script_runs().size(), 2u);
  // A byte +13 above the level spends nothing and runs nothing after.
  wr8(companion_ + kCompanionByte13, 3);
  // The counter is read here because the two uses before may have changed it.
  const std::int8_t counter = rds8(companion_ + kCompanionCounter);
  EXPECT_EQ(use(), 0x8000u);
  EXPECT_EQ(rds8(companion_ + kCompanionCounter), counter);
  EXPECT_EQ(script_runs().size(), 2u);
}

}  // namespace
