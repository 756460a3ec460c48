/*
 * Performs single flow records of an AI program and checks what they leave behind: the cursor, the
 * mode, the rule levels, the return points and the continuation. Tests put the cursor on a record
 * and call ai_step_sequence, or call the menu, abandon and start routines directly, so no whole
 * run comes between. The fixture therefore sets the ship globals that a run would set. A call puts
 * its return point at the front of the list, a continuation goes to the back, and a return takes
 * the front one or, with the list empty, the continuation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_program_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using Offsets = std::vector<std::uint32_t>;

// Formats of the traces given at the highest and at the lowest rule level, counted with prints_of.
constexpr std::uint32_t kTopLevelFormat = 0x4FA25E;
constexpr std::uint32_t kBottomLevelFormat = 0x4FA35F;

class AiProgramFlow : public AiProgramTest {
 protected:
  void SetUp() override {
    AiProgramTest::SetUp();
    ship_ = add_ship({.kind = 5});
    // run_ship_ai sets both globals to the program's ship. step_at goes around it, so they have to
    // be set here for the records that act on the running ship.
    AiInterpreterState::ship.set(ship_.address());
    AiInterpreterState::traced_ship.set(ship_.address());
  }

  // Performs the record at `offset` as the stepper does.
  static void step_at(const ShipAiProgram& program, std::uint32_t offset) {
    // The earlier position is overwritten, so a test can perform records in whatever order it
    // likes and repeat them.
    program.cursor().set(at(program, offset));
    game_call<GameFn::ai_step_sequence>(program.address());
  }
  static std::uint32_t cursor_offset(const ShipAiProgram& program) {
    // Turns the cursor's guest address back into a program offset, comparable with the offsets
    // that TacticsBuilder returned.
    return offset_of(program, program.cursor().get());
  }
  // Installs the rule at each offset on the current level, the last newest.
  static void install(const ShipAiProgram& program, const Offsets& rules) {
    // The level is the one current at this moment. list_push returns the new head, which has to be
    // stored back, or the level would not see the pushed node.
    const auto level = program.current_rules();
    for (const std::uint32_t rule : rules)
      level.set(game_call<GameFn::list_push>(level.get(), at(program, rule)));
  }

  ShipRecord ship_{0};
};

TEST_F(AiProgramFlow, PushingRuleLevelsStopsAtLevelNineWithItsTrace) {
  TacticsBuilder tactics;
  const auto push = tactics.action(kAiPushRuleLevel);
  const auto rule = tactics.rule(0, {0});
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  // Each turn puts a rule on level i - 1 and pushes, which has to open level i with no rules on
  // it.
  for (std::uint32_t i = 1; i <= 9; ++i) {
    install(program, {rule});
    step_at(program, push);
    EXPECT_EQ(program.current_level().get(), i);
    EXPECT_EQ(program.current_rules().get(), 0u);
    EXPECT_EQ(cursor_offset(program), push + AiInstruction::kHeadBytes);
  }
  // The nine pushes from level 0 to level 9 give the top trace once in all.
  EXPECT_EQ(prints_of(kTopLevelFormat), 1u);
  for (std::uint32_t level = 0; level < 9; ++level)
    EXPECT_EQ(current_rules(ShipAiProgram(program.address())).size(), 0u);

  // A tenth push has no level to go to: the index stays 9, the rule just installed there is
  // dropped, and the trace comes again.
  install(program, {rule});
  step_at(program, push);
  EXPECT_EQ(program.current_level().get(), 9u);
  EXPECT_EQ(program.current_rules().get(), 0u);
  EXPECT_EQ(prints_of(kTopLevelFormat), 2u);
}

TEST_F(AiProgramFlow, PoppingEmptiesTheLevelAndStaysOnLevelZero) {
  TacticsBuilder tactics;
  const auto pop = tactics.action(kAiPopRuleLevel);
  const auto rule = tactics.rule(0, {0});
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);
  program.current_level().set(1);
  install(program, {rule});
  // Kept before the pop clears the level, to check afterwards that the node itself was given back
  // and not merely unlinked.
  const std::uint32_t node = program.current_rules().get();

  step_at(program, pop);
  EXPECT_EQ(program.current_level().get(), 0u);
  EXPECT_FALSE(node_in_use(node));
  EXPECT_EQ(prints_of(kBottomLevelFormat), 0u);

  // On level 0 a pop still empties the level, but the index stays at 0 and the bottom trace is
  // given.
  install(program, {rule});
  step_at(program, pop);
  EXPECT_EQ(program.current_level().get(), 0u);
  EXPECT_EQ(program.current_rules().get(), 0u);
  EXPECT_EQ(prints_of(kBottomLevelFormat), 1u);
}

TEST_F(AiProgramFlow, ALevelIndexAboveNineEndsTheGame) {
  const ShipAiProgram program = load(TacticsBuilder(), ship_);
  // The levels are numbered 0 to 9, so 10 is the first index out of range.
  program.current_level().set(10);
  const AssertionFailure bad_level{0x4FA314, 0x4FA306, 0x4FA32D, 0x4FA318, 1594, 0x4FA351};
  arm_assertion(bad_level);
  // Drops what was recorded so far, so that the check below sees the output of the pop alone.
  g_service_fakes = {};

  EXPECT_THROW(game_call<GameFn::ai_pop_rule_level>(program.address()), GuestProgramExit);

  expect_assertion(bad_level);
}

// The name table holds conditions 0 to 45: removing the rules of another
// opcode traces its number, never a word from past the table, and removes
// that opcode's rules all the same.
TEST_F(AiProgramFlow, RemovingRulesOfAnOpcodePastTheNameTableTracesItsNumber) {
  TacticsBuilder tactics;
  const auto remove_46 = tactics.action(kAiRemoveRules, {46});
  // 0xFFFFFFFD is -3 as a signed word, which is how the trace has to show it. A signed comparison
  // with the table's upper end alone would let it through and read a name from before the table.
  const auto remove_negative = tactics.action(kAiRemoveRules, {0xFFFFFFFDu});
  const auto beyond = tactics.rule(46, {0});
  tactics.action(20);
  const auto other = tactics.rule(8, {0});
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  // The name is a %s argument that the action may lay out on the guest
  // stack: the fake reads it while the call runs.
  std::vector<std::string> names;
  // The stack holds the return address at esp, the format at esp + 4 and the name's address at esp
  // + 8. The text is copied at once because its stack space is free for other use after the call.
  fake_neighbour(GameFn::debug_printf, [&names](const RecordedCall& call) {
    if (call.arguments[0] == 0x4FA0DD) names.push_back(read_guest_text(rd32(g_cpu.esp + 8)));
    return 0u;
  });
  // The rules to remove lie on both sides of the other one, so the removal has to go on past its
  // first match and keep the rule in between.
  install(program, {beyond, other, beyond});
  step_at(program, remove_46);
  EXPECT_EQ(current_rules(program), (Offsets{other}));
  // No installed rule has this opcode, so the trace is the whole effect.
  step_at(program, remove_negative);
  EXPECT_EQ(current_rules(program), (Offsets{other}));
  EXPECT_EQ(names, (std::vector<std::string>{"46", "-3"}));
}

TEST_F(AiProgramFlow, RemovingRulesEmptiesTheLevelOrTakesOffOneConditionsRules) {
  TacticsBuilder tactics;
  // The operand chooses what goes: 21 empties the current level, 7 takes off the rules of
  // condition 7, and 1 clears the spare list.
  const auto empty_level = tactics.action(kAiRemoveRules, {21});
  const auto remove_seven = tactics.action(kAiRemoveRules, {7});
  const auto spare = tactics.action(kAiRemoveRules, {1});
  const auto seven_a = tactics.rule(7, {0});
  tactics.action(20);
  const auto other = tactics.rule(8, {0});
  tactics.action(20);
  const auto seven_b = tactics.rule(7, {0});
  tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  poke_text(0x4FA0DD, "%s\n");  // so that the fake print records the name
  install(program, {seven_a, other, seven_b, other});
  step_at(program, remove_seven);
  EXPECT_EQ(current_rules(program), (Offsets{other, other}));
  EXPECT_EQ(cursor_offset(program), spare);
  EXPECT_EQ(prints_of(0x4FA0DD), 1u);
  // The name is passed as an address inside the table: entry 7 lies seven entry sizes from its
  // start.
  EXPECT_EQ(g_service_fakes.prints.back(),
            (std::vector<std::uint32_t>{0x4FA0DD, kAiConditionNames + 7 * kAiConditionNameBytes}));

  // Level 0 keeps its two rules from above, so the check below can show that emptying level 1
  // leaves it alone.
  program.current_level().set(1);
  install(program, {seven_a});
  step_at(program, empty_level);
  EXPECT_EQ(program.current_rules().get(), 0u);
  EXPECT_EQ(current_rules(ShipAiProgram(program.address())).size(), 0u);
  EXPECT_EQ(list_data(program.rule_level(0).get()).size(), 2u);

  // Pushing onto 0 makes a new list of one node, so the spare list has something to clear. The
  // rule levels are not touched by it.
  AiInterpreterState::spare_list.set(game_call<GameFn::list_push>(0u, 3u));
  step_at(program, spare);
  EXPECT_EQ(AiInterpreterState::spare_list.get(), 0u);
  EXPECT_EQ(list_data(program.rule_level(0).get()).size(), 2u);
}

TEST_F(AiProgramFlow, AContinuationAfterACallQueuesBehindTheCallsReturnPoint) {
  TacticsBuilder tactics;
  const auto call = tactics.call(0);
  const auto after_call = tactics.action(20);
  const auto called = tactics.continuation(0);
  const auto continuation = tactics.action(21);
  const auto give_back = tactics.action(kAiReturn);
  tactics.set_operand_word(call, 1, called);
  tactics.set_operand_word(called, 1, continuation);
  const ShipAiProgram program = load(tactics, ship_);

  step_at(program, call);
  EXPECT_EQ(cursor_offset(program), called);
  step_at(program, called);
  // The call's return point is at the front and the appended one behind it, so the first return
  // goes to after_call.
  EXPECT_EQ(return_points(program), (Offsets{after_call, continuation}));
  EXPECT_EQ(cursor_offset(program), continuation);

  step_at(program, give_back);
  EXPECT_EQ(cursor_offset(program), after_call);
  // One return point is left for these three returns. Once it is used up, the continuation
  // supplies the same place again, so later returns do not start the program over.
  for (int i = 0; i < 3; ++i) {
    step_at(program, give_back);
    EXPECT_EQ(cursor_offset(program), continuation);
  }
  EXPECT_EQ(program.return_list().get(), 0u);
}

TEST_F(AiProgramFlow, AReturnWithNowhereToGoStartsTheProgramOver) {
  TacticsBuilder tactics;
  tactics.action(20);
  const auto give_back = tactics.action(kAiReturn);
  const ShipAiProgram program = load(tactics, ship_);
  // There is neither a return point nor a continuation, so the return goes to the first record,
  // right behind the header, with tracing off as well as on.
  for (const std::uint32_t trace : {0u, 1u}) {
    AiInterpreterState::trace.set(trace);
    step_at(program, give_back);
    EXPECT_EQ(cursor_offset(program), kTacticsHeaderBytes);
  }
}

TEST_F(AiProgramFlow, AContinuationOfOffsetZeroIsTracedAndRefused) {
  TacticsBuilder tactics;
  const auto append = tactics.continuation(0);
  const ShipAiProgram program = load(tactics, ship_);

  step_at(program, append);

  EXPECT_EQ(prints_of(0x4FA195), 1u);
  // Offset 0 would lie in the header. The end of the data is stored in its place, so following
  // this continuation leads to no record.
  EXPECT_EQ(program.continuation().get(), program.end().get());
}

TEST_F(AiProgramFlow, AMenuEntryJumpsOrCallsFromWhereTheProgramStands) {
  TacticsBuilder tactics;
  const auto standing = tactics.action(20);
  const auto after = tactics.action(21);
  const auto jump_entry = tactics.menu_entry(0, after, true, "RETREAT");
  const auto call_entry = tactics.menu_entry(kAiTransferCall, after, true, "ATTACK");
  const ShipAiProgram program = load(tactics, ship_);
  // Picking an entry has to switch the program to sequence mode: in rule mode with rules
  // installed, a run would go through the rules and not perform the record at the cursor.
  program.mode().set(kAiRuleMode);

  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    program.cursor().set(at(program, standing));
    // The routine takes the address of the entry's operand, not that of its record.
    call_by<GameFn::ai_run_menu_entry>(route, program.address(),
                                       AiInstruction(at(program, jump_entry)).operand());
    EXPECT_EQ(cursor_offset(program), after);
    EXPECT_EQ(program.mode().get(), kAiSequenceMode);
    EXPECT_EQ(program.return_list().get(), 0u);
  }

  program.cursor().set(at(program, standing));
  game_call<GameFn::ai_run_menu_entry>(program.address(),
                                       AiInstruction(at(program, call_entry)).operand());
  EXPECT_EQ(cursor_offset(program), after);
  // The return point is the record behind the one the program stood on, not the one behind the
  // menu entry. In this test it is also the entry's target.
  EXPECT_EQ(return_points(program), Offsets{after});
}

TEST_F(AiProgramFlow, AbandoningRulesContinuesAtTheFirstPointPushed) {
  TacticsBuilder tactics;
  const auto first_call = tactics.call(0);
  const auto first_return = tactics.action(20);
  const auto second_call = tactics.call(0);
  const auto second_return = tactics.action(21);
  const auto rule = tactics.rule(0, {0});
  tactics.action(20);
  // The calls are nested: the first leads to the second, and the second to the rule, so two return
  // points are waiting when the rules are abandoned.
  tactics.set_operand_word(first_call, 1, second_call);
  tactics.set_operand_word(second_call, 1, rule);
  const ShipAiProgram program = load(tactics, ship_);
  step_at(program, first_call);
  step_at(program, second_call);
  EXPECT_EQ(return_points(program), (Offsets{second_return, first_return}));
  install(program, {rule});
  // Rules now lie on levels 0 and 2 with an empty level between them, so clearing just the current
  // level would not be enough.
  program.current_level().set(2);
  install(program, {rule});
  program.mode().set(kAiRuleMode);

  game_call<GameFn::ai_abandon_rules>(program.address());

  // A plain return would go to second_return, the newest point. Abandoning takes the oldest, at
  // the back of the list, and drops the rest.
  EXPECT_EQ(cursor_offset(program), first_return);
  EXPECT_EQ(program.return_list().get(), 0u);
  EXPECT_EQ(program.current_level().get(), 0u);
  for (std::uint32_t level = 0; level < kAiRuleLevels; ++level)
    EXPECT_EQ(program.rule_level(level).get(), 0u);
  // The mode is left as it was, although the cursor has moved.
  EXPECT_EQ(program.mode().get(), kAiRuleMode);

  game_call<GameFn::ai_abandon_rules>(0u);  // nothing to abandon
}

TEST_F(AiProgramFlow, ARandomChoiceTakesTheLabelOfEachDraw) {
  TacticsBuilder tactics;
  const auto pair = tactics.choose(kAiChooseAtRandom, 0, {0, 0}, kAiChooseAtRandom);
  const auto single = tactics.choose(kAiChooseAtRandom, 0, {0}, kAiChooseAtRandom);
  const auto left = tactics.action(20);
  const auto right = tactics.action(21);
  // The labels start at operand word 4, one word each, and are filled in once the offsets are
  // known.
  tactics.set_operand_word(pair, 4, left);
  tactics.set_operand_word(pair, 5, right);
  tactics.set_operand_word(single, 4, left);
  const ShipAiProgram program = load(tactics, ship_);
  const std::vector<std::uint32_t> draws = {0, 1, 1, 0};
  script_random_draws(draws);

  Offsets taken;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    // A draw of 0 takes the first label and a draw of 1 the second, so the draws 0, 1, 1, 0 give
    // left, right, right, left.
    step_at(program, pair);
    taken.push_back(cursor_offset(program));
  }
  EXPECT_EQ(taken, (Offsets{left, right, right, left}));
  // The argument is the highest draw allowed, one less than the number of labels: 1 for this pair,
  // and 0 for the single label below, where a draw is made all the same.
  for (const RecordedCall& call : calls_of(GameFn::random_range)) EXPECT_EQ(call.arguments[0], 1u);

  script_random_draws({0});
  step_at(program, single);
  EXPECT_EQ(cursor_offset(program), left);
  EXPECT_EQ(calls_of(GameFn::random_range).back().arguments[0], 0u);
  EXPECT_EQ(program.return_list().get(), 0u);
}

TEST_F(AiProgramFlow, AChoiceByTheGameOptionTakesItsLabelOrEndsTheGame) {
  TacticsBuilder tactics;
  const auto three = tactics.choose(kAiChooseByOption, kAiTransferCall, {0, 0, 0}, kAiChooseByOption);
  const auto after = tactics.action(22);
  const auto two = tactics.choose(kAiChooseByOption, 0, {0, 0}, kAiChooseByOption);
  const auto first = tactics.action(20);
  const auto last = tactics.action(21);
  // Labels 0 and 1 of both choices lead to the same record, so arriving at `last` proves that
  // label 2 was taken.
  for (const auto choice : {three, two}) {
    tactics.set_operand_word(choice, 4, first);
    tactics.set_operand_word(choice, 5, first);
  }
  tactics.set_operand_word(three, 6, last);
  const ShipAiProgram program = load(tactics, ship_);
  // The option counts from zero: 2 takes the third label of `three`, and is one too high for
  // `two`, whose labels are 0 and 1.
  kComputerControlOption.set(2);

  step_at(program, three);
  EXPECT_EQ(cursor_offset(program), last);
  // Made as a call, the choice leaves the record behind it as a return point.
  EXPECT_EQ(return_points(program), Offsets{after});

  const AssertionFailure out_of_range{0x4FA933, 0x4FA918, 0x4FA94C, 0x4FA937, 2309, 0x4FA970};
  arm_assertion(out_of_range);
  g_service_fakes = {};
  EXPECT_THROW(step_at(program, two), GuestProgramExit);
  // The choice's own traces come first.
  ASSERT_GE(g_service_fakes.prints.size(), 2u);
  // The assertion's own two prints are the last ones, so everything before them is dropped for the
  // check.
  g_service_fakes.prints.erase(g_service_fakes.prints.begin(), g_service_fakes.prints.end() - 2);
  expect_assertion(out_of_range);
}

TEST_F(AiProgramFlow, AFirstLabelChoiceWithNoLabelsEndsTheGame) {
  TacticsBuilder tactics;
  const auto none = tactics.choose(kAiChooseFirst, 0, {});
  const ShipAiProgram program = load(tactics, ship_);
  g_service_fakes = {};

  EXPECT_THROW(step_at(program, none), GuestProgramExit);

  // Without labels there is no first one to take, and the guest program ends with one fatal
  // message.
  EXPECT_EQ(g_service_fakes.fatals.size(), 1u);
}

// The choice traces the word shown for each label its record holds: a
// damaged count larger than the record traces no more lines than the
// record holds words for, and the first label is still taken.
TEST_F(AiProgramFlow, AChoiceTracesOnlyTheShownWordsItsRecordHolds) {
  constexpr std::uint32_t kLabelFormat = 0x4FA8E1, kShownFormat = 0x4FA8FD;
  constexpr std::uint32_t kCountWord = 3;
  // The offset is in bytes, while set_operand_word counts 4-byte words.
  constexpr std::uint32_t kFirstShownWord = AiLabelChoice::kShownWordsOffset / 4;
  poke_text(kShownFormat, "%d %d\n");  // so that the fake print records the label and its word
  // 2 is the true number of labels, 3 is one too many, and 1000 reaches far past the record. The
  // expected traces are the same for each.
  for (const std::uint32_t count : {2u, 3u, 1000u}) {
    SCOPED_TRACE(count);
    TacticsBuilder tactics;
    const auto choice = tactics.choose(kAiChooseFirst, 0, {0, 0});
    const auto first = tactics.action(20);
    tactics.set_operand_word(choice, 4, first);
    tactics.set_operand_word(choice, 5, first);
    tactics.set_operand_word(choice, kFirstShownWord, 0x51);
    tactics.set_operand_word(choice, kFirstShownWord + 1, 0x52);
    // The record was laid out for two labels and keeps that size, whatever its count word says
    // from here on.
    tactics.set_operand_word(choice, kCountWord, count);
    const ShipAiProgram program = load(tactics, ship_);
    g_service_fakes = {};

    step_at(program, choice);

    EXPECT_EQ(cursor_offset(program), first);
    EXPECT_EQ(prints_of(kLabelFormat), 2u);
    std::vector<std::vector<std::uint32_t>> shown;
    for (const auto& print : g_service_fakes.prints)
      if (print[0] == kShownFormat) shown.emplace_back(print.begin() + 1, print.end());
    EXPECT_EQ(shown, (std::vector<std::vector<std::uint32_t>>{{0, 0x51}, {1, 0x52}}));
  }
}

TEST_F(AiProgramFlow, AJumpToTheContinuationIgnoresItsOffsetAndWaitsWithoutOne) {
  TacticsBuilder tactics;
  const auto jump = tactics.jump_to_continuation();
  const auto target = tactics.action(20);
  // Gives the jump a valid offset, so that a jump that used it would be seen to arrive at
  // `target`.
  tactics.set_operand_word(jump, 1, target);
  const ShipAiProgram program = load(tactics, ship_);

  step_at(program, jump);
  // With no continuation set, the jump leaves the cursor on its own record, so the next step would
  // try it again.
  EXPECT_EQ(cursor_offset(program), jump);
  EXPECT_EQ(prints_of(0x4FAA91), 1u);

  // 107 + 4 = 111 lies inside the jump's own record, so the cursor can have this value from
  // nowhere but the continuation.
  program.continuation().set(at(program, kTacticsHeaderBytes + 4));
  step_at(program, jump);
  EXPECT_EQ(cursor_offset(program), kTacticsHeaderBytes + 4);
}

TEST_F(AiProgramFlow, OnlyThePlayersShipTogglesItsMenuEntry) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  TacticsBuilder tactics;
  const auto add = tactics.menu_entry(0, kTacticsHeaderBytes, true, "RETREAT");
  const auto remove = tactics.menu_entry(0, kTacticsHeaderBytes, false, "RETREAT");
  const auto after = tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  // The running ship is not the player's, so the entry is passed over: the cursor moves on and no
  // slot is added.
  step_at(program, add);
  EXPECT_EQ(cursor_offset(program), remove);
  EXPECT_TRUE(calls_among({GameFn::display_slot_add, GameFn::display_slot_remove}).empty());

  // The global decides, not the ship the program was loaded for: the same program now counts as
  // the player's.
  AiInterpreterState::ship.set(player.address());
  step_at(program, add);
  step_at(program, remove);
  EXPECT_EQ(cursor_offset(program), after);
  const std::vector<RecordedCall> calls =
      calls_among({GameFn::display_slot_add, GameFn::display_slot_remove});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, GameFn::display_slot_add);
  EXPECT_EQ(calls[0].arguments[0], AiInstruction(at(program, add)).operand());
  EXPECT_EQ(calls[1].function, GameFn::display_slot_remove);
  // The removal passes its own record's operand, not the address that was added. What the two
  // entries share is their offset and the name RETREAT.
  EXPECT_EQ(calls[1].arguments[0], AiInstruction(at(program, remove)).operand());
}

TEST_F(AiProgramFlow, StartingThePendingProgramGoesToTheStartLabelEveryTime) {
  TacticsBuilder tactics;
  tactics.action(20);
  const auto sequence = tactics.action(21);
  tactics.label("START", sequence);
  const ShipAiProgram program = load(tactics, ship_);

  // The second turn shows that a start uses nothing up: from the end of the data and rule mode, it
  // goes to the label's offset again.
  for (int i = 0; i < 2; ++i) {
    program.cursor().set(program.end().get());
    program.mode().set(kAiRuleMode);
    game_call<GameFn::ai_start_pending_program>(program.address());
    EXPECT_EQ(cursor_offset(program), sequence);
    EXPECT_EQ(program.mode().get(), kAiSequenceMode);
  }

  // This program has no START label, so the start gives a trace and the cursor is found at the end
  // of the data.
  const ShipAiProgram without = load(TacticsBuilder(), ship_, "PLAIN");
  game_call<GameFn::ai_start_pending_program>(without.address());
  EXPECT_EQ(prints_of(0x4F9E2D), 1u);
  EXPECT_EQ(without.cursor().get(), without.end().get());
}

TEST_F(AiProgramFlow, ClearingTheGoalPointClearsTheRunningShipsGoalFlag) {
  TacticsBuilder tactics;
  const auto clear = tactics.action(kAiClearGoalPoint);
  const ShipAiProgram program = load(tactics, ship_);
  // The goal flag is the field read through has_camera_point. It is set first, so that a 0
  // afterwards is the action's work.
  ship_.has_camera_point().set(1);

  step_at(program, clear);

  EXPECT_EQ(ship_.has_camera_point().get(), 0);
  EXPECT_EQ(cursor_offset(program), clear + AiInstruction::kHeadBytes);
}

TEST_F(AiProgramFlow, TransfersOutsideTheRecordsAreTracedAndGoToTheEnd) {
  TacticsBuilder tactics;
  // Valid targets run from 107, the first record, up to the end of the data, the end included.
  // This one is 106, the last byte of the header.
  const auto into_header = tactics.jump(kTacticsHeaderBytes - 1);
  const auto to_end = tactics.jump(0);
  const auto past_end = tactics.call(0);
  // As an unsigned offset this is 0xFFFFFFF8. Added to the data's address it wraps to 8 bytes
  // before the data, so comparing the sum with the end alone would accept it.
  const auto before_data = tactics.jump(static_cast<std::uint32_t>(-8));
  const std::uint32_t end = tactics.next_offset();
  tactics.set_operand_word(to_end, 1, end);
  tactics.set_operand_word(past_end, 1, end + 1);
  const ShipAiProgram program = load(tactics, ship_);
  AiInterpreterState::trace.set(1);
  // Counts the refusals so far by a word in their format, so each case can compare the count
  // before and after its step.
  const auto refusals = [] {
    return std::count_if(g_service_fakes.print_formats.begin(), g_service_fakes.print_formats.end(),
                         [](const std::string& format) { return format.find("outside") != std::string::npos; });
  };

  // A jump exactly to the end is in range and gives no trace, though it leaves the cursor where
  // the refused ones do.
  const struct {
    std::uint32_t record;
    bool refused;
  } cases[] = {{into_header, true}, {to_end, false}, {past_end, true}, {before_data, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const auto before = refusals();
    step_at(program, c.record);
    EXPECT_EQ(cursor_offset(program), end);
    EXPECT_EQ(refusals() - before, c.refused ? 1 : 0);
  }
}

// Each flow instruction's operand is shorter than its routine reads, and
// the head of the record behind it holds the third record's offset in its
// kind and opcode words, where a read past the operand would find its
// target (or its transfer, or the name of a menu entry). Inside the record
// the missing words read as zero: offset 0 lies outside the records, so no
// instruction goes to the third record; a menu entry without its whole name
// is none.
TEST_F(AiProgramFlow, FlowInstructionsReadNothingPastTheirRecordsOperand) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  AiInterpreterState::ship.set(player.address());
  const std::string short_line =
      "AI program %s: a record's operand is shorter than its routine reads\n";
  // kThird is where a read past the operand would lead, so no case expects it.
  enum Where { kSecond, kThird, kEnd };
  const struct Case {
    const char* what;
    std::uint32_t opcode;
    std::vector<std::uint32_t> operand;
    // Whether the player picks the record's operand as a menu entry with
    // the program standing on the second record, or the stepper runs it.
    bool picked;
    Where cursor;
    // The expected return points. The call leaves its own even though its target is refused.
    std::vector<Where> returns;
    // The continuation, for flow 43.
    std::optional<Where> continuation;
  } cases[] = {
      {"a jump whose offset lies past its 4 bytes", kAiJump, {0}, false, kEnd, {}, {}},
      {"a call whose offset lies past its 4 bytes", kAiCall, {0}, false, kEnd, {kSecond}, {}},
      {"a first-label choice of one label whose offset lies past it", kAiChooseFirst,
       {0, 0, 0, 1}, false, kEnd, {}, {}},
      {"a continuation whose offset lies past its 4 bytes", kAiAppendContinuation, {0}, false,
       kSecond, {kEnd}, kEnd},
      {"a menu entry added whose name lies past its 16 bytes", kAiToggleSlot, {0, 0, 0, 1},
       false, kSecond, {}, {}},
      {"a menu entry picked whose offset and name lie past its 4 bytes", kAiToggleSlot,
       {kAiTransferCall}, true, kSecond, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TacticsBuilder tactics;
    const auto first = tactics.flow(c.opcode, c.operand);
    const std::uint32_t second = tactics.next_offset();
    // The second record is a bare head, so the third record's offset is known before the second is
    // written with it.
    const std::uint32_t third = second + AiInstruction::kHeadBytes;
    // Behind a 4-byte operand, word 1 would fall on this record's kind; behind a 16-byte operand,
    // word 4 or the start of the name would. Both the kind and the opcode hold the third record's
    // offset.
    tactics.record(third, third);
    tactics.action(20);
    const std::uint32_t end = tactics.next_offset();
    const ShipAiProgram program = load(tactics, ship_);
    const auto offset = [&](Where where) {
      return where == kSecond ? second : where == kThird ? third : end;
    };
    clear_neighbour_calls();
    g_service_fakes.print_formats.clear();

    if (c.picked) {
      // The entry asks for a call. Refused for want of its name, it has to leave the cursor here
      // and push no return point.
      program.cursor().set(at(program, second));
      game_call<GameFn::ai_run_menu_entry>(program.address(),
                                           AiInstruction(at(program, first)).operand());
    } else {
      step_at(program, first);
    }

    EXPECT_EQ(cursor_offset(program), offset(c.cursor));
    Offsets returns;
    for (const Where where : c.returns) returns.push_back(offset(where));
    EXPECT_EQ(return_points(program), returns);
    // A continuation that was not set reads as 0, not as an address in the data.
    EXPECT_EQ(program.continuation().get(), c.continuation ? at(program, offset(*c.continuation)) : 0u);
    EXPECT_TRUE(calls_of(GameFn::display_slot_add).empty());
    // Each case gives the message once, even where both the offset and the name are missing.
    EXPECT_EQ(std::count(g_service_fakes.print_formats.begin(),
                         g_service_fakes.print_formats.end(), short_line),
              1);
  }
}

TEST_F(AiProgramFlow, APassOnlyStepsOn) {
  TacticsBuilder tactics;
  // Written without an operand, so the next record begins right behind its head. Stepping over it
  // calls neither a condition nor an action.
  const auto pass = tactics.flow(kAiPass);
  const auto after = tactics.action(20);
  const ShipAiProgram program = load(tactics, ship_);

  step_at(program, pass);

  EXPECT_EQ(cursor_offset(program), after);
  EXPECT_TRUE(handler_calls(program).empty());
}

}  // namespace
