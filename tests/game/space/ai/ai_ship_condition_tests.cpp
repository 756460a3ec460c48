// The conditions on the running ship's flags and systems, the timer, the
// chance, and the two that never hold.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/ai/ai_condition_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_condition_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// A recorded debug print starts with the address of its format, so each of these constants
// identifies the message that a condition wrote.
constexpr std::uint32_t kUnsupportedConditionFormat = 0x4FAB39;
constexpr std::uint32_t kNoSystemSetFormat = 0x4FABF6;
constexpr std::uint32_t kSystemIndexFormat = 0x4FAC2B;
constexpr std::uint32_t kUnknownSystemFieldFormat = 0x4FAC5F;
constexpr std::uint32_t kSystemOperatorFormat = 0x4FAC85;

using AiShipConditions = AiConditionTest;

TEST_F(AiShipConditions, TheShipFlagConditionFollowsBitZeroOfTheFlags) {
  struct Row {
    std::uint32_t flags;
    bool holds;
  };
  // 0xFFFFFFFE sets every bit but bit 0 and must fail; 0x101 must hold in spite of its second bit.
  // Comparing the whole word with zero or one would not do.
  for (const Row row : {Row{0, false}, Row{1, true}, Row{0xFFFFFFFE, false}, Row{0x101, true}}) {
    SCOPED_TRACE(row.flags);
    ship_.flags().set(row.flags);
    EXPECT_EQ(holds(GameFn::ai_test_ship_flag, {}), row.holds);
  }
}

// The operand holds index, field, value and operator; field 0 is level() and field 1 is value2().
// The field stands on the left: -5 against 0 holds for operator 4 and fails for operator 1, while
// read as unsigned, 0xFFFFFFFB, it would do the reverse.
TEST_F(AiShipConditions, TheSystemFieldConditionComparesSignedAndRefusesWhatLiesOutsideTheSet) {
  const ShipSystemSet set(ship_.systems().get());
  set.system(3).level().set(7);
  set.system(3).value2().set(-5);
  // What a read outside the set would find is at most INT_MAX: "less or
  // equal to INT_MAX" holds for any field that was read.
  struct Row {
    std::int32_t index, field, value, op;
    bool holds;
    std::uint32_t debug_line;
  };
  // Index 19 is the last one accepted and 20 the first one refused; operators 0 and 7 lie just
  // outside the known 1 to 6.
  const Row rows[] = {
      {3, 0, 7, 1, false, 0},
      {3, 0, 7, 2, true, 0},
      {3, 0, 7, 3, true, 0},
      {3, 0, 8, 4, true, 0},
      {3, 0, 7, 5, true, 0},
      {3, 0, 7, 6, false, 0},
      {3, 1, 0, 4, true, 0},
      {3, 1, -5, 3, true, 0},
      {3, 1, 0, 1, false, 0},
      {3, 0, 7, 0, false, kSystemOperatorFormat},
      {3, 0, 7, 7, false, kSystemOperatorFormat},
      {19, 0, INT_MAX, 5, true, 0},
      {20, 0, INT_MAX, 5, false, kSystemIndexFormat},
      {-1, 0, INT_MAX, 5, false, kSystemIndexFormat},
      {INT_MIN, 0, INT_MAX, 5, false, kSystemIndexFormat},
      {3, 2, INT_MAX, 5, false, kUnknownSystemFieldFormat},
      {3, -1, INT_MAX, 5, false, kUnknownSystemFieldFormat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.index << " " << row.field << " " << row.value << " " << row.op);
    EXPECT_EQ(holds(GameFn::ai_compare_system_field,
                    {word(row.index), word(row.field), word(row.value), word(row.op)}),
              row.holds);
    // The whole list is compared: a row that is evaluated must print nothing, and a refused one
    // exactly its format without further arguments.
    const std::vector<std::vector<std::uint32_t>> lines =
        row.debug_line == 0 ? std::vector<std::vector<std::uint32_t>>{}
                            : std::vector<std::vector<std::uint32_t>>{{row.debug_line}};
    EXPECT_EQ(g_service_fakes.prints, lines);
  }

  // Without a set the operand would still hold for any value that was read, so a false answer
  // shows that nothing was compared.
  ship_.systems().set(0);
  EXPECT_FALSE(holds(GameFn::ai_compare_system_field, {3, 0, word(INT_MAX), 5}));
  EXPECT_EQ(prints_of(kNoSystemSetFormat), 1u);
}

TEST_F(AiShipConditions, TheUnsupportedConditionReportsEveryEvaluationAndNeverFires) {
  // The message does not depend on the trace setting: each evaluation gives one line with it off
  // or on.
  for (const std::uint32_t trace : {0u, 1u}) {
    AiInterpreterState::trace.set(trace);
    g_service_fakes.prints.clear();
    EXPECT_EQ(game_call<GameFn::ai_unsupported_condition>(0u) & 0xFFu, 0u);
    EXPECT_EQ(prints_of(kUnsupportedConditionFormat), 1u);
  }
  g_service_fakes.prints.clear();
  EXPECT_FALSE(fires(GameFn::ai_unsupported_condition, {1}));
  EXPECT_EQ(prints_of(kUnsupportedConditionFormat), 1u);
}

TEST_F(AiShipConditions, TheNeverConditionsHoldForNoOperand) {
  for (const std::vector<std::uint32_t>& operand :
       {std::vector<std::uint32_t>{}, {1}, {0xFFFFFFFF, 1, 1, 1}}) {
    EXPECT_FALSE(holds(GameFn::ai_never_noted, operand));
    EXPECT_FALSE(holds(GameFn::ai_never_noted_2, operand));
  }
}

// The operand is two words, the period and the deadline, and the deadline carries the timer from
// one evaluation to the next. An unarmed timer stores clock plus period, an armed one compares the
// clock with it, and the evaluation that holds puts zero back, so that the next one arms it anew.
TEST_F(AiShipConditions, TheTimerArmsInItsOperandAndHoldsOnceTheClockReachesIt) {
  struct Row {
    std::int32_t period;
    std::uint32_t clock;
    bool holds;
    std::int32_t deadline;
  };
  // Each row evaluates the operand that the row before left, until the
  // period changes.
  // A deadline past the largest signed clock value still waits its period.
  constexpr auto kPastWrap = static_cast<std::int32_t>(0x80000054u);
  // The first four rows are one cycle: 1000 + 1455 = 2455 is armed, 2454 is one too early, 2455
  // holds and clears, and 2460 arms 3915. A period of zero or less holds at once and leaves zero.
  // 0x7FFFFFF0 + 100 = 0x80000054 is negative as a signed number, so a plain signed comparison
  // with the clock would hold immediately.
  const Row rows[] = {
      {1455, 1000, false, 2455},
      {1455, 2454, false, 2455},
      {1455, 2455, true, 0},
      {1455, 2460, false, 3915},
      {0, 1000, true, 0},
      {0, 1000, true, 0},
      {-5, 1000, true, 0},
      {-5, 1001, true, 0},
      {INT_MIN, 1000, true, 0},
      {100, 0x7FFFFFF0, false, kPastWrap},
      {100, 0x80000053, false, kPastWrap},
      {100, 0x80000054, true, 0},
  };
  const AiTimerOperand timer(allocate(8));
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.period << " at " << row.clock);
    // Resetting the deadline for every row would break the chain: the row at 2455 would arm the
    // timer again instead of finding it elapsed.
    if (timer.period().get() != row.period) {
      timer.period().set(row.period);
      timer.deadline().set(AiTimerOperand::kNotArmed);
    }
    set_game_clock(row.clock);
    EXPECT_EQ((game_call_address(guest_address_of(GameFn::ai_timer_elapsed), timer.address()) &
               0xFFu) != 0,
              row.holds);
    EXPECT_EQ(timer.deadline().get(), row.deadline);
  }
}

// A timer that armed itself afresh at 2999 would store 2999 + 1455 = 4454. Keeping 3000 shows that
// a deadline already in the operand is waited for and the period is not added to it.
TEST_F(AiShipConditions, ATimerDeadlineThatTheProgramHoldsCountsAsArmed) {
  set_game_clock(2999);
  EXPECT_FALSE(fires(GameFn::ai_timer_elapsed, {1455, 3000}));
  EXPECT_EQ(AiTimerOperand(last_operand).deadline().get(), 3000);
  set_game_clock(3000);
  EXPECT_TRUE(fires(GameFn::ai_timer_elapsed, {1455, 3000}));
  EXPECT_EQ(AiTimerOperand(last_operand).deadline().get(), 0);
}

// A timer record whose operand holds its period and only part of its
// deadline: the routine arms the deadline in a copy of the operand, and the
// bytes of it that the record holds go back into the record; the record
// behind it keeps its head.
TEST_F(AiShipConditions, ATimerRecordHoldingPartOfItsDeadlineKeepsThatPart) {
  plant_condition(kConditionOpcode, GameFn::ai_timer_elapsed);
  // Clock plus period is 0x11223300 + 0x44 = 0x11223344. Its four bytes differ and none is zero,
  // so a byte that is lost or misplaced shows in the comparison.
  set_game_clock(0x11223300);
  const std::vector<std::uint8_t> period_and_deadline = {0x44, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
  for (const std::uint32_t length : {5u, 6u, 7u}) {
    SCOPED_TRACE(testing::Message() << length << " operand bytes");
    TacticsBuilder tactics;
    const std::uint32_t rule = tactics.next_offset();
    Bytes record;
    put_le(record, kAiRule, 4);
    put_le(record, kConditionOpcode, 4);
    put_le(record, length, 4);
    put_le(record, 0x44, 4);  // the period
    // The resize adds the one to three deadline bytes as zeros, so the timer is not armed when the
    // program starts.
    record.resize(AiInstruction::kHeadBytes + length, 0);
    tactics.raw(record);
    const std::uint32_t action = tactics.action(kConditionOpcode);
    const ShipAiProgram program = load(tactics, ship_);
    // Taken after loading and before the run, because the run is what could write over it.
    const std::vector<std::uint8_t> action_head = peek_bytes(at(program, action), AiInstruction::kHeadBytes);

    game_call<GameFn::run_ship_ai>(program.address());

    EXPECT_EQ(peek_bytes(AiInstruction(at(program, rule)).operand(), length),
              std::vector<std::uint8_t>(period_and_deadline.begin(),
                                        period_and_deadline.begin() + length));
    EXPECT_EQ(peek_bytes(at(program, action), AiInstruction::kHeadBytes), action_head);
  }
}

// The low byte of the draw times n, divided by 256 and rounded to the nearest with halves upwards,
// has to give 1. For n = 3 the 85 draws from 43 to 127 do so: 43 x 3 / 256 = 0.504 rounds to 1,
// and 128 x 3 / 256 = 1.5 already rounds to 2. From n = 384 on even a draw of 1 gives too much.
TEST_F(AiShipConditions, AChanceHoldsForTheShareOfDrawsThatScaleToOne) {
  // The fake reads this variable at the time of the call, so the loop below chooses each draw by
  // counting it up.
  std::uint32_t low_byte = 0;
  // The bits above the low byte must not matter.
  fake_neighbour(GameFn::rand, [&low_byte](const RecordedCall&) { return 0x7F00u | low_byte; });
  struct Row {
    std::int32_t n;
    int of_256;
  };
  const Row rows[] = {{0, 0},   {1, 128}, {2, 128}, {3, 85},  {4, 64},  {10, 26},
                      {100, 2}, {192, 1}, {383, 1}, {384, 0}, {1000, 0}};
  const AiChanceOperand chance(allocate(4));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    chance.n().set(row.n);
    int held = 0;
    for (low_byte = 0; low_byte < 256; ++low_byte)
      held +=
          (game_call_address(guest_address_of(GameFn::ai_chance), chance.address()) & 0xFFu) != 0;
    EXPECT_EQ(held, row.of_256);
  }
  low_byte = 128;
  EXPECT_TRUE(fires(GameFn::ai_chance, {1}));
  low_byte = 127;
  EXPECT_FALSE(fires(GameFn::ai_chance, {1}));
}

// Ordinary traces while the program is traced, and none while it is not.
TEST_F(AiShipConditions, EveryConditionTracesItsOperandOnlyWhileTheProgramIsTraced) {
  ship_.has_camera_point().set(1);
  fake_neighbour(GameFn::rand);
  struct Row {
    GameFn condition;
    std::vector<std::uint32_t> operand;
    std::vector<std::uint32_t> formats;
  };
  // The formats stand in the order in which they are printed. ai_chance prints nothing even when
  // traced, and ai_unsupported_condition is left out because it prints with the trace off as well.
  const Row rows[] = {
      {GameFn::ai_test_ship_flag, {}, {0x4FAB20}},
      {GameFn::ai_never_noted, {}, {0x4FAB71}},
      {GameFn::ai_never_noted_2, {}, {0x4FAF01}},
      {GameFn::ai_compare_system_field,
       {0, 0, 0, 3},
       {0x4FAB85, 0x4FAB9A, 0x4FABB1, 0x4FABC8, 0x4FABDF}},
      {GameFn::ai_compare_position,
       {1, 0, 0, 3},
       {0x4FACB3, 0x4FACCA, 0x4FACDD, 0x4FACF0, 0x4FAD03}},
      {GameFn::ai_compare_angle, {3, 11, 0, 0}, {0x4FAE1E, 0x4FAE38, 0x4FAE4B, 0x4FAE5E}},
      {GameFn::ai_compare_ship_value, {0, 0, 3}, {0x4FAF1B, 0x4FAF2F}},
      {GameFn::ai_compare_goal_distance,
       {1, 0, 0, 3},
       {0x4FAD75, 0x4FAD87, 0x4FAD9A, 0x4FADAD, 0x4FADC0}},
      {GameFn::ai_compare_target_distance, {3, 0}, {0x4FAFA9, 0x4FAFBC, 0x4FAFD5}},
      {GameFn::ai_timer_elapsed, {10, 0}, {0x4FB022, 0x4FB036}},
      {GameFn::ai_chance, {1}, {}},
  };
  const std::uint32_t operand = allocate(16);
  for (const Row& row : rows) {
    for (const std::uint32_t trace : {0u, 1u}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(row.condition) << " trace " << trace);
      AiInterpreterState::trace.set(trace);
      g_service_fakes.prints.clear();
      // The words go in again before each run because a condition may change its operand: the
      // timer writes its deadline there.
      poke_words(operand, row.operand);
      game_call_address(guest_address_of(row.condition), operand);
      std::vector<std::uint32_t> formats;
      for (const auto& print : g_service_fakes.prints) formats.push_back(print[0]);
      EXPECT_EQ(formats, trace != 0 ? row.formats : std::vector<std::uint32_t>{});
    }
  }
}

TEST_F(AiShipConditions, EveryConditionIsBound) {
  // The check covers only the functions named here, so a new condition has to be added to the
  // list.
  const GameFn functions[] = {GameFn::ai_test_ship_flag,
                              GameFn::ai_unsupported_condition,
                              GameFn::ai_never_noted,
                              GameFn::ai_compare_system_field,
                              GameFn::ai_compare_position,
                              GameFn::ai_compare_angle,
                              GameFn::ai_compare_ship_value,
                              GameFn::ai_compare_goal_distance,
                              GameFn::ai_compare_target_distance,
                              GameFn::ai_timer_elapsed,
                              GameFn::ai_chance,
                              GameFn::ai_never_noted_2};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
