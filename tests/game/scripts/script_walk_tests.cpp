// The walk over a script's entries and the run of their instruction lists:
// which entries run after which trigger answers, how handler answers end a
// list or the walk, instructions without a handler, and runs nested in a
// handler.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/script_interpreter.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/script_test.h"

namespace {

// An instruction of a walk case: its label (kept in its +4, which nothing
// reads) and what its handler answers.
struct Step {
  std::uint32_t label;
  // Zero lets the list go on, 0x0002 ends this list and 0x800 ends both the list and the walk.
  std::uint32_t answer = 0;
  // The default is an opcode with a handler, so a step shows up in the record unless its case
  // picks another opcode.
  std::uint8_t opcode = 5;
};

// An entry of a walk case: what its trigger test answers (none: no trigger)
// and its instructions.
struct EntryPlan {
  // An empty optional gives the entry a null trigger. A stored value, even 0, gives it a trigger
  // record that has to be tested.
  std::optional<std::uint32_t> trigger_answer;
  std::vector<Step> steps;
};

struct WalkCase {
  std::string name;
  std::vector<EntryPlan> entries;
  std::vector<std::uint32_t> ran;  // labels, in the order the handlers got them
  std::uint32_t result;
  // gtest finds this through the argument's type and prints the case's name in a failure instead
  // of its raw bytes.
  friend void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }
};

constexpr std::uint32_t kLabel = 4;
constexpr std::uint8_t kNoHandler = 13;
// Read as a signed byte this is -1, so it tests the range check below the table where kNoHandler
// tests it above.
constexpr std::uint8_t kNegativeWord = 0xFF;

// Bit 0x8000 marks a passed entry and 0x4 a queued action. Once 0x4 is set, entries with a trigger
// no longer run, the one that set it included, while entries without a trigger still do: the third
// case drops labels 1 and 3 and runs 2 and 4. Later triggers are still tested, as 0x0200 joins
// 0x8004 to give 0x8204 in the last case. With no action queued, a failed trigger's 0x1000 is gone
// after the next entry, which leaves 0x8000. A handler's 0x800 reaches the result, its 0x0002 does
// not.
const std::vector<WalkCase> kWalkCases = {
    {"AnEmptyScriptRunsNothing", {}, {}, 0},
    {"EntriesWithoutTriggerRunInOrder", {{{}, {{1}, {2}}}, {{}, {{3}}}}, {1, 2, 3}, 0x8000},
    {"AQueuedActionSkipsLaterTriggeredEntriesOnly",
     {{0x8004, {{1}}}, {{}, {{2}}}, {0x8000, {{3}}}, {{}, {{4}}}},
     {2, 4},
     0x8004},
    {"OtherMatchedPassedAndBothLetAnEntryRun",
     {{0x2000, {{1}}}, {0x8000, {{2}}}, {0xA000, {{3}}}},
     {1, 2, 3},
     0xA000},
    {"AFailedTriggersBitsLastUntilTheNextEntry", {{0x1000, {{1}}}, {{}, {{2}}}}, {2}, 0x8000},
    {"AStopFlagEndsTheListAndTheWalk", {{{}, {{1}, {2, 0x800}, {3}}}, {{}, {{4}}}}, {1, 2}, 0x8800},
    {"AListEndedByAHandlerEndsOnlyItsList",
     {{{}, {{1}, {2, 0x0002}, {3}}}, {{}, {{4}}}},
     {1, 2, 4},
     0x8000},
    {"InstructionsWithoutAHandlerArePassedOver",
     {{{}, {{1}, {2, 0, kNoHandler}, {3, 0, kNegativeWord}, {4}}}},
     {1, 4},
     0x8000},
    {"ASkippedOnlyEntryAnswersItsFailureWithoutPassed", {{0x0400, {{1}}}}, {}, 0x0400},
    {"AQueuedActionStaysAfterAFailedEntry", {{0x8004, {{1}}}, {0x0200, {{2}}}}, {}, 0x8204},
};

class ScriptWalk : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    fake_neighbour(GameFn::sound_service);
    fake_opcode_handlers();
    // A trigger record holds, for these tests, what its test answers.
    fake_neighbour(GameFn::script_entry_evaluate,
                   [](const RecordedCall& call) { return rd32(call.arguments[1]); });
    context_ = make_context(2, make_object(0x20100), -1, 3);
  }

  // Builds from the inside out, because an entry holds the address of its instruction list and the
  // script holds the addresses of its entries.
  std::uint32_t make_script(const std::vector<EntryPlan>& entries) {
    std::vector<std::uint32_t> made;
    for (const EntryPlan& plan : entries) {
      std::uint32_t trigger = 0;
      // This asks whether an answer is present, not whether it is nonzero, so a planned answer of
      // 0 would still make a trigger.
      if (plan.trigger_answer) {
        trigger = fixture_block(4);
        wr32(trigger, *plan.trigger_answer);
      }
      std::vector<std::uint32_t> instructions;
      for (const Step& step : plan.steps) {
        instructions.push_back(make_instruction(step.opcode, step.answer));
        // The label goes into the instruction itself, so labels_run can tell instructions with the
        // same opcode apart.
        wr32(instructions.back() + kLabel, step.label);
      }
      made.push_back(make_entry(trigger, instructions));
    }
    return make_list(made);
  }

  std::vector<std::uint32_t> labels_run() const {
    std::vector<std::uint32_t> labels;
    for (const HandlerCall& call : handler_calls()) {
      // A label alone would not show that the handler got the right context, so that is checked
      // here for each recorded call.
      EXPECT_EQ(call.context, context_);
      labels.push_back(rd32(call.instruction + kLabel));
    }
    return labels;
  }

  std::uint32_t context_ = 0;
};

// The parameter is added in a class of its own, so the plain TEST_F cases can use ScriptWalk
// without one.
class EntryWalk : public ScriptWalk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(EntryWalk, RunsTheEntriesThatTheTriggersLetRun) {
  const WalkCase& c = GetParam();
  const std::uint32_t script = make_script(c.entries);
  EXPECT_EQ(game_call<GameFn::object_run_scripts>(context_, script), c.result);
  EXPECT_EQ(labels_run(), c.ran);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& test) { return test.param.name; });

TEST_F(ScriptWalk, EachOpcodeReachesItsHandlerThroughTheTableWithContextAndInstruction) {
  std::vector<std::uint32_t> instructions;
  std::vector<HandlerCall> expected;
  // Runs through the whole table, so a handler in the wrong slot shows up as a wrong function at
  // that position.
  for (std::uint8_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
    instructions.push_back(make_instruction(opcode));
    expected.push_back({kOpcodeHandlerFunctions[opcode], context_, instructions.back()});
  }
  // The answer is 0 and not 0x8000: the passed bit comes from the walk over entries, not from
  // running a single list.
  EXPECT_EQ(game_call<GameFn::script_run>(context_, make_list(instructions)), 0u);
  EXPECT_EQ(handler_calls(), expected);
  // The sound service runs before each instruction.
  EXPECT_EQ(calls_of(GameFn::sound_service).size(), instructions.size());
}

TEST_F(ScriptWalk, TheHandlerIsReadFromTheTableAtEachInstruction) {
  const std::uint32_t first = make_instruction(3);
  const std::uint32_t second = make_instruction(3);
  // The first handler puts another handler in the slot of its own opcode.
  fake_neighbour(GameFn::script_op_location_state, [](const RecordedCall&) {
    // Table slots are four bytes wide, so opcode 3 lies at +12. An interpreter that looked the
    // handler up once per list would call the first handler twice.
    wr32(kOpcodeHandlers + 4 * 3, guest_address_of(GameFn::script_op_play_movie));
    return 0u;
  });
  game_call<GameFn::script_run>(context_, make_list({first, second}));
  EXPECT_EQ(handler_calls(),
            (std::vector<HandlerCall>{{GameFn::script_op_location_state, context_, first},
                                      {GameFn::script_op_play_movie, context_, second}}));
}

TEST_F(ScriptWalk, AnInstructionWithoutAHandlerGivesSixDebugLinesAboutTheContext) {
  // The formats are cut down to their conversions. The last one has two, so its recorded line has
  // three words: the format and two values.
  poke_text(0x4FF3B4, "%d");
  poke_text(0x4FF3EF, "%d");
  poke_text(0x4FF3FC, "%u");
  poke_text(0x4FF407, "%d");
  poke_text(0x4FF411, "%d");
  poke_text(0x4FF419, "%d %d");
  const std::uint32_t object = make_object(0x31234);
  // The values differ from one another, so a line that printed the wrong field of the context
  // would be noticed.
  const std::uint32_t context = make_context(0x85, object, 7, 3, 0x11, -5);
  // With no object there is no number to read through it, and the line about the object must give
  // -1 instead.
  const std::uint32_t without_object = make_context(1, 0, -1, -1);
  // A handler in the word behind the table must not be called.
  wr32(kOpcodeHandlers + 4 * kOpcodeCount, guest_address_of(GameFn::script_op_note_2));
  fake_neighbour(GameFn::script_op_note_2);

  EXPECT_EQ(game_call<GameFn::script_run>(context, make_list({make_instruction(13)})), 0u);
  EXPECT_EQ(game_call<GameFn::script_run>(without_object, make_list({make_instruction(0x80)})), 0u);
  // Six lines per run, each starting with the address of its format. The opcode is printed with
  // its sign: 0x80 comes out as 0xFFFFFF80, which is -128, while 13 stays 13. The -5 of the first
  // context appears as 0xFFFFFFFB.
  const std::vector<std::vector<std::uint32_t>> lines = {
      {0x4FF3B4, 13},         {0x4FF3EF, 0x31234},    {0x4FF3FC, 0x85},
      {0x4FF407, 7},          {0x4FF411, 3},          {0x4FF419, 0x11, 0xFFFFFFFB},
      {0x4FF3B4, 0xFFFFFF80}, {0x4FF3EF, 0xFFFFFFFF}, {0x4FF3FC, 1},
      {0x4FF407, 0xFFFFFFFF}, {0x4FF411, 0xFFFFFFFF}, {0x4FF419, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  EXPECT_EQ(g_service_fakes.prints, lines);
  EXPECT_TRUE(handler_calls().empty());
  EXPECT_TRUE(calls_of(GameFn::script_op_note_2).empty());
}

TEST_F(ScriptWalk, AHandlerMayRunAnotherScriptInTheMiddleOfItsOwn) {
  const std::uint32_t inner_first = make_instruction(6);
  const std::uint32_t inner_stop = make_instruction(6, 0x800);
  // The second entry must stay unrun, because inner_stop answers 0x800 and so ends the whole inner
  // walk.
  const std::uint32_t inner =
      make_list({make_entry(0, {inner_first, inner_stop}), make_entry(0, {make_instruction(6)})});
  const std::uint32_t nested_context = make_context(0, make_object(0x20200), -1, -1);
  // The inner walk runs while the outer one is still in the middle of its list. Its 0x8800 is
  // dropped and the handler answers 0, so the inner stop must not reach the outer walk.
  fake_neighbour(GameFn::script_op_message_request, [&](const RecordedCall&) {
    EXPECT_EQ(game_call<GameFn::object_run_scripts>(nested_context, inner), 0x8800u);
    return 0u;
  });
  const std::uint32_t runner = make_instruction(9);
  // Ends the outer list after the nested run but not the outer walk, so `last` in the next entry
  // still has to run.
  const std::uint32_t after = make_instruction(6, 0x0002);
  const std::uint32_t last = make_instruction(6);
  // Kept to show that the nested calls leave the guest stack balanced; a leftover word would shift
  // esp.
  const std::uint32_t esp = g_cpu.esp;

  EXPECT_EQ(game_call<GameFn::object_run_scripts>(
                context_, make_list({make_entry(0, {runner, after}), make_entry(0, {last})})),
            0x8000u);
  EXPECT_EQ(g_cpu.esp, esp);
  EXPECT_EQ(handler_calls(), (std::vector<HandlerCall>{
                                 {GameFn::script_op_message_request, context_, runner},
                                 {GameFn::script_op_set_dialogue_line, nested_context, inner_first},
                                 {GameFn::script_op_set_dialogue_line, nested_context, inner_stop},
                                 {GameFn::script_op_set_dialogue_line, context_, after},
                                 {GameFn::script_op_set_dialogue_line, context_, last},
                             }));
}

}  // namespace
