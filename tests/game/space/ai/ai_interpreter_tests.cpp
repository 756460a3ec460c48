/*
 * Runs small AI programs through run_ship_ai and checks which handlers were called, in what order,
 * and where the program stands afterwards. A test builds records with TacticsBuilder, patches
 * transfer targets once their offsets are known, and loads the bytes for a ship. In handler_calls,
 * "c" or "a" with a number is a condition or action call and its record's offset; the first record
 * lies at 107. An ordinary ship normally performs one step or one rule pass a run, while the
 * player's goes on until the repeat flag falls. Recorded calls and AiInterpreterState outlive a
 * run, so tests clear or preset them between phases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_interpreter.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_program_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using Calls = std::vector<std::string>;

// prints_of finds a trace by the guest address of its format, so the text itself is not compared.
constexpr std::uint32_t kRestartFormat = 0x4F9E74;
constexpr std::uint32_t kBadConditionFormat = 0x4F9F56;
constexpr std::uint32_t kBadActionFormat = 0x4F9F88;

// Holds an ordinary ship of kind 5. Tests that load several programs on one ship in a loop free
// each before loading the next.
class AiInterpreter : public AiProgramTest {
 protected:
  void SetUp() override {
    AiProgramTest::SetUp();
    ship_ = add_ship({.kind = 5});
  }

  static void run(const ShipAiProgram& program, int times = 1) {
    for (int i = 0; i < times; ++i) game_call<GameFn::run_ship_ai>(program.address());
  }
  // Makes the condition of the rule at `rule` answer `answer`.
  static void answer(const ShipAiProgram& program, std::uint32_t rule, std::uint32_t answer) {
    // The first operand word is what the fake condition returns. It is written into the loaded
    // program, so a rule installed while its answer was 0 can hold later without being installed
    // again.
    wr32(AiInstruction(at(program, rule)).operand(), answer);
  }

  ShipRecord ship_{0};
};

TEST_F(AiInterpreter, TwoRulesThatHoldRunInOnePassTheNewerFirst) {
  TacticsBuilder tactics;
  // Both answers start at 0 because a rule is also tried when it is installed, and its action
  // would run at once if it held.
  const auto older = tactics.rule(0, {0});
  const auto older_action = tactics.action(20);
  const auto newer = tactics.rule(1, {0});
  const auto newer_action = tactics.action(21);
  tactics.label("WAIT", 0);
  const ShipAiProgram program = load(tactics, ship_);
  run(program, 3);  // installs both rules, then the label ends the sequence
  ASSERT_EQ(program.mode().get(), kAiRuleMode);
  answer(program, older, 1);
  answer(program, newer, 1);
  clear_neighbour_calls();

  // A pass leaves the rules and the mode as they were, so the second route repeats the first and
  // the expected list holds the same four calls twice.
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    call_by<GameFn::run_ship_ai>(route, program.address());
  }

  const auto c = [](std::uint32_t offset) { return "c" + std::to_string(offset); };
  const auto a = [](std::uint32_t offset) { return "a" + std::to_string(offset); };
  EXPECT_EQ(handler_calls(program), (Calls{c(newer), a(newer_action), c(older), a(older_action),
                                           c(newer), a(newer_action), c(older), a(older_action)}));
  EXPECT_EQ(program.mode().get(), kAiRuleMode);
}

TEST_F(AiInterpreter, AConditionHoldsOnlyByTheLowByteOfItsAnswer) {
  TacticsBuilder tactics;
  // The low byte of 0x100 is 0, so the rule does not hold although the word is not zero. It is
  // still installed, and action 20 is not called.
  tactics.rule(0, {0x100});
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  run(program);

  EXPECT_EQ(handler_calls(program), Calls{"c107"});
  EXPECT_EQ(current_rules(program), std::vector<std::uint32_t>{107});
}

TEST_F(AiInterpreter, AJumpThatARuleFiresSwitchesToTheSequenceAndThePassGoesOn) {
  TacticsBuilder tactics;
  const auto plain = tactics.rule(0, {0});
  const auto plain_action = tactics.action(20);
  const auto jumping = tactics.rule(1, {0});
  const auto jump = tactics.jump(0);
  tactics.label("WAIT", 0);
  const auto target = tactics.action(21);
  // The target lies behind the jump, so the jump is written with offset 0 and its operand word 1
  // is set once the offset is known.
  tactics.set_operand_word(jump, 1, target);
  const ShipAiProgram program = load(tactics, ship_);
  run(program, 3);
  answer(program, plain, 1);
  answer(program, jumping, 1);
  clear_neighbour_calls();

  run(program);

  // The jump changes the cursor and the mode but not the pass already under way: the older rule is
  // still asked and its action runs. The action at the target waits for the next run.
  EXPECT_EQ(handler_calls(program), (Calls{"c" + std::to_string(jumping), "c107",
                                           "a" + std::to_string(plain_action)}));
  EXPECT_EQ(program.cursor().get(), at(program, target));
  EXPECT_EQ(program.mode().get(), kAiSequenceMode);
  EXPECT_EQ(current_rules(program), (std::vector<std::uint32_t>{jumping, plain}));

  clear_neighbour_calls();
  run(program);
  EXPECT_EQ(handler_calls(program), Calls{"a" + std::to_string(target)});
}

TEST_F(AiInterpreter, AOneShotJumpOrCallThatFiresIsRemovedAndEndsThePass) {
  for (const std::uint32_t opcode : {kAiJumpOnce, kAiCallOnce}) {
    SCOPED_TRACE(opcode);
    TacticsBuilder tactics;
    const auto plain = tactics.rule(0, {0});
    tactics.action(20);
    const auto once = tactics.rule(1, {0});
    const auto transfer =
        opcode == kAiJumpOnce ? tactics.jump(0, opcode) : tactics.call(0, opcode);
    tactics.label("WAIT", 0);
    // The transfer leads to the older rule's record at 107. That rule would hold, so a pass that
    // went on would add a call of c107.
    tactics.set_operand_word(transfer, 1, plain);
    const ShipAiProgram program = load(tactics, ship_);
    run(program, 3);
    answer(program, plain, 1);
    answer(program, once, 1);
    clear_neighbour_calls();

    run(program);

    EXPECT_EQ(handler_calls(program), Calls{"c" + std::to_string(once)});
    EXPECT_EQ(current_rules(program), std::vector<std::uint32_t>{plain});
    EXPECT_EQ(program.cursor().get(), at(program, plain));
    EXPECT_EQ(program.mode().get(), kAiSequenceMode);
    game_call<GameFn::ai_free_ship_program>(ship_.address());
  }
}

TEST_F(AiInterpreter, AContinuationAsARulesActionIsAppendedTwice) {
  TacticsBuilder tactics;
  tactics.rule(0, {1});
  const auto append = tactics.continuation(0);
  const auto after = tactics.action(20);
  tactics.set_operand_word(append, 1, after);
  const ShipAiProgram program = load(tactics, ship_);

  // The rule holds at once, so installing it already appends `after`. The cursor is then left on
  // the continuation record itself, not behind it as with a plain action, and the second run
  // performs that record as a step and appends again.
  run(program);
  EXPECT_EQ(program.cursor().get(), at(program, append));
  run(program);

  EXPECT_EQ(return_points(program), (std::vector<std::uint32_t>{after, after}));
  EXPECT_EQ(program.continuation().get(), at(program, after));
  EXPECT_EQ(program.cursor().get(), at(program, after));
}

TEST_F(AiInterpreter, ACalledSequenceReturnsAtItsLabelAndFallsToRuleMode) {
  TacticsBuilder tactics;
  const auto call = tactics.call(0);
  const auto after = tactics.action(20);
  tactics.label("MAIN", 0);
  const auto called = tactics.action(21);
  tactics.label("CALLED", called);
  tactics.set_operand_word(call, 1, called);
  const ShipAiProgram program = load(tactics, ship_);

  run(program, 3);  // the call, the called action, its label

  // The label CALLED ends the sequence: the return point that the call pushed is taken off the
  // list and becomes the cursor.
  EXPECT_EQ(program.cursor().get(), at(program, after));
  EXPECT_EQ(program.mode().get(), kAiRuleMode);
  EXPECT_EQ(program.return_list().get(), 0u);
  // Rule mode with no rules installed does not hold the program up: this run performs the record
  // at the cursor.
  run(program);
  EXPECT_EQ(handler_calls(program), (Calls{"a" + std::to_string(called), "a" + std::to_string(after)}));
}

TEST_F(AiInterpreter, TheTargetGlobalKeepsTheTargetTheRunBeganWith) {
  const ShipRecord first_target = add_ship({.kind = 3});
  const ShipRecord second_target = add_ship({.kind = 4});
  ship_.target().set(first_target.address());
  // Action 30 gives the ship a new target in the middle of the run, and action 20 then reads the
  // global.
  plant_action(30, GameFn::ai_target_ship_of_kind);
  std::vector<std::uint32_t> seen;
  fake_neighbour(GameFn::ai_target_ship_of_kind, [&](const RecordedCall&) {
    ship_.target().set(second_target.address());
    return 0u;
  });
  fake_neighbour(kFakeAction, [&](const RecordedCall&) {
    seen.push_back(AiInterpreterState::target.get());
    AiInterpreterState::repeat.set(0);
    return 0u;
  });
  TacticsBuilder tactics;
  tactics.action(30);
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);
  AiInterpreterState::player_handed_over.set(0);
  // Left set by the player's program: this run keeps stepping until an
  // action clears it.
  AiInterpreterState::repeat.set(1);

  run(program);

  EXPECT_EQ(seen, std::vector<std::uint32_t>{first_target.address()});
  EXPECT_EQ(AiInterpreterState::target.get(), first_target.address());
  EXPECT_EQ(ship_.target().get(), second_target.address());
  EXPECT_EQ(AiInterpreterState::ship.get(), ship_.address());
  EXPECT_EQ(AiInterpreterState::traced_ship.get(), ship_.address());
}

TEST_F(AiInterpreter, WithNoRulesAndNoReturnPointAProgramRestartsAtItsFirstRecord) {
  TacticsBuilder tactics;
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  // Run 1 performs the action, run 2 finds the cursor at the end and spends its step on going
  // back, and run 3 performs the action again: two calls, one restart trace.
  run(program, 3);

  EXPECT_EQ(handler_calls(program), (Calls{"a107", "a107"}));
  EXPECT_EQ(prints_of(kRestartFormat), 1u);
}

TEST_F(AiInterpreter, ARecordWhoseLengthWrapsTheAddressEndsTheData) {
  TacticsBuilder tactics;
  tactics.action(20);
  // The length 0xFFFFFFF8 is -8 in 32 bits. The record starts at 119, so its end would come out as
  // 119 + 12 - 8 = 123, inside its own head. It is taken as the end of the data instead.
  tactics.raw({1, 0, 0, 0, 20, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  const ShipAiProgram program = load(tactics, ship_);

  run(program, 3);

  EXPECT_EQ(handler_calls(program), (Calls{"a107", "a107"}));
  EXPECT_EQ(prints_of(kRestartFormat), 1u);
}

TEST_F(AiInterpreter, ThePlayersProgramKeepsSteppingUntilItsRepeatFlagIsCleared) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  plant_action(31, GameFn::ai_set_computer_control);
  fake_neighbour(GameFn::ai_set_computer_control, [](const RecordedCall&) {
    AiInterpreterState::repeat.set(0);
    return 0u;
  });
  TacticsBuilder tactics;
  tactics.action(20);
  tactics.action(31);
  const auto last = tactics.action(22);
  const ShipAiProgram program = load(tactics, player);

  run(program);
  // Action 31 is recorded under its own function, so handler_calls shows just the first action
  // although one run performed both.
  EXPECT_EQ(handler_calls(program), Calls{"a107"});
  EXPECT_EQ(calls_of(GameFn::ai_set_computer_control).size(), 1u);
  EXPECT_EQ(program.cursor().get(), at(program, last));

  program.cursor().set(at(program, kTacticsHeaderBytes));
  clear_neighbour_calls();
  // Once handed over, the player's program takes one step a run like an ordinary ship's, so this
  // run ends before action 31.
  AiInterpreterState::player_handed_over.set(1);
  run(program);
  EXPECT_EQ(handler_calls(program), Calls{"a107"});
  EXPECT_TRUE(calls_of(GameFn::ai_set_computer_control).empty());
}

TEST_F(AiInterpreter, ARunStopsAfterAThousandStepsAndReportsTheProgramOnce) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  TacticsBuilder tactics;
  tactics.action(20);
  const ShipAiProgram program = load(tactics, player);

  // Nothing here clears the repeat flag, so the limit ends each run. 1000 steps hold 500 calls of
  // the action, and two runs make 1000 calls, as many as the limit itself.
  run(program, 2);

  // Each second step runs off the end and starts over.
  EXPECT_EQ(calls_of(kFakeAction).size(), kAiStepsPerRun);
  EXPECT_EQ(AiInterpreterState::repeat.get(), 0);
  const std::string log = log_text();
  const std::string line = "ship AI: program FIGHTER stopped after 1000 steps in one run\n";
  ASSERT_NE(log.find(line), std::string::npos);
  // The first and the last match coincide: the second run reaches the limit too but adds no line.
  EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST_F(AiInterpreter, OpcodesPastTheTablesAreTracedAndSkippedOnEveryPath) {
  TacticsBuilder tactics;
  // The size of the table is itself the first opcode past it.
  const auto unknown_condition = tactics.rule(kAiConditionHandlers, {1});
  tactics.action(20);
  const auto good = tactics.rule(0, {1});
  tactics.action(kAiActionHandlers + 3);
  tactics.action(kAiActionHandlers);
  tactics.label("WAIT", 0);
  const ShipAiProgram program = load(tactics, ship_);

  run(program, 4);  // the two rule steps, the action, the label
  // The unknown condition counts as not holding, so action 20 stays out. The good rule traces its
  // unknown action, and the lone action record behind it gives the second trace.
  EXPECT_EQ(handler_calls(program), Calls{"c" + std::to_string(good)});
  EXPECT_EQ(prints_of(kBadConditionFormat), 1u);
  EXPECT_EQ(prints_of(kBadActionFormat), 2u);

  clear_neighbour_calls();
  // The newer rule traces its action and the older one its condition, so each count rises by one.
  // Neither rule is taken off.
  run(program);  // the rule pass
  EXPECT_EQ(handler_calls(program), Calls{"c" + std::to_string(good)});
  EXPECT_EQ(prints_of(kBadConditionFormat), 2u);
  EXPECT_EQ(prints_of(kBadActionFormat), 3u);
  EXPECT_EQ(current_rules(program), (std::vector<std::uint32_t>{good, unknown_condition}));
}

TEST_F(AiInterpreter, InTheRulePassAnOpcodeAboveFiftyEndsThePass) {
  // 50 and 51 lie on either side of the limit, tried once as a condition and once as an action.
  struct Case {
    std::uint32_t condition, action;
    bool older_rule_runs;
  };
  // The rule with the odd opcode is the newer one: the pass meets it first.
  for (const Case c : {Case{51, 20, false}, Case{50, 20, true}, Case{0, 51, false},
                       Case{0, 50, true}}) {
    SCOPED_TRACE(std::to_string(c.condition) + " " + std::to_string(c.action));
    TacticsBuilder tactics;
    const auto older = tactics.rule(0, {1});
    tactics.action(20);
    tactics.rule(c.condition, {1});
    tactics.action(c.action);
    tactics.label("WAIT", 0);
    const ShipAiProgram program = load(tactics, ship_);
    run(program, 3);
    clear_neighbour_calls();

    run(program);

    // The older rule comes last, so its action is the last call if the pass got that far. The
    // action follows a rule of 12 head bytes and one 4-byte operand word: with the rule at 107 it
    // lies at 123.
    const bool older_ran =
        !handler_calls(program).empty() &&
        handler_calls(program).back() == "a" + std::to_string(older + 12 + 4);
    EXPECT_EQ(older_ran, c.older_rule_runs);
    game_call<GameFn::ai_free_ship_program>(ship_.address());
  }
}

struct DamagedProgram {
  const char* name;
  TacticsBuilder tactics;
};

std::vector<DamagedProgram> damaged_programs() {
  std::vector<DamagedProgram> programs;
  const auto add = [&](const char* name, auto write) {
    DamagedProgram program{name, TacticsBuilder()};
    write(program.tactics);
    programs.push_back(std::move(program));
  };
  // The length field says 0x3E8, or 1000 bytes, but 3 bytes follow.
  add("operand past the end", [](TacticsBuilder& t) {
    t.action(20);
    t.raw({1, 0, 0, 0, 20, 0, 0, 0, 0xE8, 3, 0, 0, 1, 2, 3});
  });
  add("length wrapping the address", [](TacticsBuilder& t) {
    t.action(20);
    t.raw({1, 0, 0, 0, 20, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF});
  });
  // The head is three words long, and the third, the length, is missing.
  add("head cut short", [](TacticsBuilder& t) {
    t.action(20);
    t.raw({1, 0, 0, 0, 20, 0, 0, 0});
  });
  add("rule without its action", [](TacticsBuilder& t) { t.rule(0, {1}); });
  // Offsets 5 and 0 point into the header, the others past the end.
  add("label and transfers outside the data", [](TacticsBuilder& t) {
    t.label("START", 0xFFFF0000);
    t.jump(5);
    t.call(1000000);
    t.continuation(0);
    t.choose(kAiChooseFirst, kAiTransferCall, {0x7FFFFFFF});
    t.flow(kAiChooseFirst, {0, 0, 0, 1000});  // the offsets lie past the end
  });
  // These opcodes lie past the condition names, which stop at 45, but not above 50, where a rule
  // pass would end.
  add("opcodes 46 to 50", [](TacticsBuilder& t) {
    for (std::uint32_t opcode = 46; opcode <= 50; ++opcode) {
      t.rule(opcode, {1});
      t.action(opcode);
      t.rule(0, {1});
      t.flow(opcode);
      t.action(opcode);
    }
    t.label("WAIT", 0);
  });
  // The record of kind 9 stands where the rule before it needs its action.
  add("unknown kinds", [](TacticsBuilder& t) {
    t.record(7, 0, {});
    t.rule(0, {1});
    t.record(9, 0, {});
  });
  // The 20-byte operand is 16 bytes and then NAME without a zero byte, so reading it as text would
  // run past the data.
  add("a name without its end", [](TacticsBuilder& t) {
    t.raw({2, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0});
    t.raw({0, 0, 0, 0, 0, 0, 0, 0, 107, 0, 0, 0, 1, 0, 0, 0, 'N', 'A', 'M', 'E'});
  });
  // The jump at 107 leads to itself, so in the player's program the step limit has to end the run.
  add("a program that never clears the repeat flag",
      [](TacticsBuilder& t) { t.jump(kTacticsHeaderBytes); });
  return programs;
}

TEST_F(AiInterpreter, DamagedProgramsEndEachRunInsideTheirData) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  for (const ShipRecord& ship : {ship_, player}) {
    for (const DamagedProgram& damaged : damaged_programs()) {
      SCOPED_TRACE(std::string(damaged.name) + (ship.address() == player.address() ? " (player)" : ""));
      const ShipAiProgram program = load(damaged.tactics, ship);
      ASSERT_NE(program.address(), 0u);
      // Both trace switches are on, so tracing has to cope with the damaged records too.
      AiInterpreterState::trace.set(1);
      program.trace().set(1);

      run(program, 6);

      EXPECT_TRUE(g_service_fakes.fatals.empty());
      EXPECT_FALSE(read_past_a_resource());
      // The cursor may equal the end: that is where a program stands that has run out of records.
      EXPECT_LE(program.cursor().get(), program.end().get());
      game_call<GameFn::ai_free_ship_program>(ship.address());
    }
  }
}

}  // namespace
