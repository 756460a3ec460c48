// The actions that change an evasion offset and a system field of the
// running ship in whole numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_action_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using AiIntegerFieldActions = AiActionTest;

// The offset is chopped to a whole number, changed in 32 bits, clamped to between -100 and 100 and
// stored as a float. The clamp sees the wrapped result: 2 * 0x40000000 becomes the most negative
// word and so gives -100.
TEST_F(AiIntegerFieldActions, AnEvasionOffsetTakesItsOperationInWholeNumbersClampedTo100) {
  constexpr std::uint32_t kBadSource = 0x4FA655, kBadAxis = 0x4FA685, kBadCode = 0x4FA6B2;
  // Fractions, so that even chopping an offset that was not asked for would show.
  constexpr std::array<float, 3> kOthers{5.5f, -5.5f, 0.25f};
  struct Row {
    float start;
    std::int32_t code, axis, source, immediate;
    float expected;
    std::uint32_t debug_line;
  };
  // Codes 15 and 16 shift right and left, and only the low five bits of the count matter: 33
  // shifts by 1, so 64 becomes 32 and 3 becomes 6. The right shift keeps the sign, -64 giving -32.
  // A division drops its fraction: 99 / -2 gives -49.
  const Row rows[] = {
      {90, 11, 11, 0, 30, 100, 0},
      {90, 10, 11, 0, -250, -100, 0},
      {99, 10, 11, 0, 100, 100, 0},
      {64, 15, 11, 0, 33, 32, 0},
      {-64, 15, 11, 0, 1, -32, 0},
      {3, 16, 11, 0, 33, 6, 0},
      {1, 16, 11, 0, 31, -100, 0},
      {2, 13, 11, 0, 0x40000000, -100, 0},
      {99, 14, 11, 0, -2, -49, 0},
      {-99.9f, 12, 11, 0, 1, -100, 0},
      // The target's angles are 4096, 50 and -256, the ship's own 0, 0, 7.
      {0, 10, 11, 24, 0, 100, 0},
      {0, 10, 11, -24, 0, -100, 0},
      {0, 10, 12, 26, 0, 50, 0},
      {0, 11, 12, -26, 0, -50, 0},
      {0, 10, 13, 24, 0, -100, 0},
      {1, 11, 13, -25, 0, -6, 0},
      {std::numeric_limits<float>::quiet_NaN(), 10, 11, 0, 5, 5, 0},
      {7, 10, 11, 3, 50, 0, kBadSource},
      // A bad code still stores the offset chopped and clamped.
      {55.9f, 9, 11, 0, 1, 55, kBadCode},
      {1e10f, 17, 11, 0, 1, -100, kBadCode},
  };
  target_.angles().angle(0).set(4096);
  target_.angles().angle(1).set(50);
  // The field takes an unsigned word, but the action must read it as signed: the row for axis 13
  // with source 24 expects -100, where the unsigned value would clamp to 100.
  target_.angles().angle(2).set(static_cast<std::uint32_t>(-256));
  ship_.angles().angle(2).set(7);
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.start << " code " << row.code << " axis " << row.axis
                                      << " source " << row.source << " " << row.immediate);
    const auto k = static_cast<std::uint32_t>(row.axis - 11);
    for (std::uint32_t i = 0; i < 3; ++i)
      ship_.flight_control(i).set(i == k ? row.start : kOthers[i]);
    g_service_fakes.prints.clear();
    act(GameFn::ai_adjust_evasion_offset,
        {word(row.code), word(row.axis), word(row.source), word(row.immediate)});
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ship_.flight_control(i).get(), i == k ? row.expected : kOthers[i]) << i;
    EXPECT_EQ(g_service_fakes.prints, debug_lines(row.debug_line));
  }

  // Without an offset to change nothing is written.
  for (const std::int32_t axis : {10, 14, 0, INT_MIN}) {
    SCOPED_TRACE(axis);
    for (std::uint32_t i = 0; i < 3; ++i) ship_.flight_control(i).set(kOthers[i]);
    g_service_fakes.prints.clear();
    // Unlike the position action, which ignores an unknown axis silently, this one prints a line.
    act(GameFn::ai_adjust_evasion_offset, {10, word(axis), 0, 1});
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ship_.flight_control(i).get(), kOthers[i]);
    EXPECT_EQ(g_service_fakes.prints, debug_lines(kBadAxis));
  }
}

// Results wrap and are not clamped: 7 + INT_MAX gives INT_MIN + 6, and 7 * 0x40000000 keeps only
// its low 32 bits, -0x40000000. Field 0 is the system's level and field 1 its value2.
TEST_F(AiIntegerFieldActions, ASystemFieldTakesItsOperationWrappingAndNothingOutsideTheSetChanges) {
  constexpr std::uint32_t kNoSet = 0x4FA755, kBadIndex = 0x4FA78A, kBadField = 0x4FA7BE,
                          kBadCode = 0x4FA7E4;
  const ShipSystemSet set(ship_.systems().get());
  const std::uint32_t array_bytes =
      ShipSystem::kBytes * static_cast<std::uint32_t>(set.count().get());
  // `expected` counts only where `debug_line` is 0; the rows with a debug line are checked for
  // changing nothing.
  struct Row {
    std::int32_t index, field, operand, code;
    std::int32_t expected;
    std::uint32_t debug_line;
  };
  // Each system's +96 holds 7 and its +52 -5.
  const Row rows[] = {
      {3, 0, 5, 10, 5, 0},
      {3, 1, 5, 11, 0, 0},
      {3, 0, 2, 12, 5, 0},
      {3, 0, 3, 13, 21, 0},
      {3, 0, 2, 14, 3, 0},
      {3, 1, 2, 14, -2, 0},
      {3, 0, INT_MAX, 11, INT_MIN + 6, 0},
      {3, 1, INT_MAX, 12, INT_MAX - 3, 0},
      {3, 0, 0x40000000, 13, -0x40000000, 0},
      {0, 0, 1, 11, 8, 0},
      {19, 1, 1, 10, 1, 0},
      {20, 0, 1, 10, 0, kBadIndex},
      {-1, 0, 1, 10, 0, kBadIndex},
      {INT_MIN, 0, 1, 10, 0, kBadIndex},
      {3, 2, 1, 10, 0, kBadField},
      {3, -1, 1, 10, 0, kBadField},
      {3, 0, 1, 9, 0, kBadCode},
      {3, 0, 1, 15, 0, kBadCode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.index << " field " << row.field << " " << row.operand
                                      << " code " << row.code);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(set.count().get()); ++i) {
      set.system(i).level().set(7);
      set.system(i).value2().set(-5);
    }
    const std::vector<std::uint8_t> before = peek_bytes(set.systems().get(), array_bytes);
    g_service_fakes.prints.clear();
    act(GameFn::ai_adjust_system_field,
        {word(row.index), word(row.field), word(row.operand), word(row.code)});
    EXPECT_EQ(g_service_fakes.prints, debug_lines(row.debug_line));
    // The field asked for is checked and then put back to its start, so the byte comparison after
    // it must find the whole array as before and catches a write anywhere else in it.
    if (row.debug_line == 0) {
      const ShipSystem system = set.system(static_cast<std::uint32_t>(row.index));
      const GuestField<std::int32_t> field = row.field == 0 ? system.level() : system.value2();
      EXPECT_EQ(field.get(), row.expected);
      field.set(row.field == 0 ? 7 : -5);
    }
    EXPECT_EQ(peek_bytes(set.systems().get(), array_bytes), before);
  }

  // Left to the end, because the ship has no set from here on.
  ship_.systems().set(0);
  g_service_fakes.prints.clear();
  act(GameFn::ai_adjust_system_field, {3, 0, 1, 10});
  EXPECT_EQ(g_service_fakes.prints, debug_lines(kNoSet));
}

TEST_F(AiIntegerFieldActions, TheSystemSetThatTheTraceShowsIsZeroed) {
  constexpr std::uint32_t kSetTraceFormat = 0x4FA710;
  std::string words;
  // Sixty-two conversions make the recorded print carry as many words after the address of its
  // format.
  for (int i = 0; i < 62; ++i) words += "%x";
  poke_text(kSetTraceFormat, words);
  // What lay on the stack below the caller must not show.
  poke_bytes(g_cpu.esp - 1024, std::vector<std::uint8_t>(1024, 0xA5));
  AiInterpreterState::trace.set(1);
  act(GameFn::ai_adjust_system_field, {3, 0, 1, 10});
  std::vector<std::uint32_t> shown;
  // The first word of a print is its format's address, so the shown words start at the second.
  // Without such a print `shown` stays empty and the comparison fails.
  for (const auto& print : g_service_fakes.prints)
    if (print[0] == kSetTraceFormat) shown.assign(print.begin() + 1, print.end());
  EXPECT_EQ(shown, std::vector<std::uint32_t>(62, 0));
}

// The machine refuses the division: the game stops with the divide error of
// the action's division.
TEST_F(AiIntegerFieldActions, AnIntegerDivisionTheMachineRefusesStopsTheGameAtItsSite) {
  struct Row {
    float offset;
    std::int32_t divisor;
  };
  // 5 / 0 has no quotient, and 3e9 is chopped to INT_MIN, whose quotient by -1 would be
  // 2147483648, one more than a signed word holds.
  for (const Row row : {Row{5, 0}, Row{3e9f, -1}}) {
    SCOPED_TRACE(row.divisor);
    ship_.flight_control(0).set(row.offset);
    // The game's exit happens in a child process, so the test goes on to the next division.
    EXPECT_EXIT(act(GameFn::ai_adjust_evasion_offset, {14, 11, 0, word(row.divisor)}),
                ::testing::ExitedWithCode(1), "");
    const ShipSystemSet set(ship_.systems().get());
    set.system(3).level().set(static_cast<std::int32_t>(row.offset == 5 ? 5 : INT_MIN));
    EXPECT_EXIT(act(GameFn::ai_adjust_system_field, {3, 0, word(row.divisor), 14}),
                ::testing::ExitedWithCode(1), "");
  }
  // Two rows reach each of the two divisions, and the address in the message tells the actions
  // apart.
  EXPECT_EQ(log_count("FATAL: divide error at 0047f20a"), 2u);
  EXPECT_EQ(log_count("FATAL: divide error at 0047f476"), 2u);
}

}  // namespace
