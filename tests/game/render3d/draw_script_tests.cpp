/*
 * Runs small programs through run_draw_script in guest memory and checks what they leave behind:
 * part flags, the variable table and the pending bindings. The fixture lays out one script record
 * with its flags, variables and two programs, and run() writes a program over one of the two
 * before it calls the interpreter in the matching mode. Many tests push a part number, work on the
 * stack and then hide, so the entry that survives shows up as a hidden part. Variables outlive a
 * run, so a test sets them again wherever old values would matter.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/draw_script_part_limit.h"
#include "game/pictures/model_records.h"
#include "game/render3d/draw_script.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/draw_script_programs.h"
#include "tests/support/float_samples.h"
#include "tests/support/guest_machine_test.h"

namespace {

using C = DrawScriptCode;

// The record, the flags and the variables start 0x100 bytes apart. The sixteen flags end at
// 0x00300110, so the word just below the variables is free, and tests put a marker there to catch
// a write through slot -1.
constexpr std::uint32_t kScriptRecord = 0x00300000;
constexpr std::uint32_t kScriptFlags = 0x00300100;
constexpr std::uint32_t kScriptVariables = 0x00300200;
constexpr std::uint32_t kLoadProgram = 0x00310000;
constexpr std::uint32_t kDrawProgram = 0x00340000;
constexpr std::int32_t kScriptParts = 16;
constexpr std::uint32_t kScriptNaN = 0x7FC00000;

enum class RunTime { load, draw };

// Also stands for a binding, in which case the slot is stored as the binding's kind.
struct Variable {
  std::int32_t slot;
  std::uint32_t value;
};

class DrawScriptRuns : public GuestMachineTest {
 protected:
  // Both programs start as a lone end code, so one that a test has not written ends at once. The
  // addresses must be in the record before a run, which takes them from there into the shared
  // script state.
  void SetUp() override {
    GuestMachineTest::SetUp();
    const DrawScript script(kScriptRecord);
    script.part_flags().set(kScriptFlags);
    script.variables().set(kScriptVariables);
    script.load_code().set(kLoadProgram);
    script.draw_code().set(kDrawProgram);
    poke_program(kLoadProgram, {{C::end}});
    poke_program(kDrawProgram, {{C::end}});
  }

  static void poke_program(std::uint32_t address, const ScriptProgram& program) {
    poke_bytes(address, script_program_bytes(program));
  }

  // Writes only the program that the mode selects, passing 0 for load and 1 for draw; the other
  // program keeps what it held.
  static void run(const ScriptProgram& program, RunTime time = RunTime::draw) {
    poke_program(time == RunTime::load ? kLoadProgram : kDrawProgram, program);
    game_call<GameFn::run_draw_script>(kScriptRecord, time == RunTime::load ? 0 : 1);
  }

  static void set_variables(const std::vector<Variable>& variables) {
    // An entry is eight bytes with the value in its second word. Slot 2 has its value at
    // 0x00300200 + 16 + 4 = 0x00300214, and slot -1 would have it at 0x003001FC, just below the
    // table.
    for (const Variable& v : variables) wr32(kScriptVariables + 8 * v.slot + 4, v.value);
  }
  static std::uint32_t variable(std::int32_t slot) { return rd32(kScriptVariables + 8 * slot + 4); }

  // The count is given apart from the list so that a test can announce a number the interpreter
  // must not follow, such as -1 or 101.
  static void set_bindings(std::int32_t count, const std::vector<Variable>& bindings) {
    for (std::uint32_t n = 0; n < bindings.size(); ++n) {
      DrawScriptState::binding(n).kind().set(bindings[n].slot);
      DrawScriptState::binding(n).value().set(bindings[n].value);
    }
    DrawScriptState::binding_count.set(count);
  }

  // Looks at parts 0 to 15 and lists them in ascending order, which the expected lists must
  // follow. The flag of a part outside that range has to be read directly.
  static std::vector<int> hidden_parts() {
    std::vector<int> hidden;
    for (int part = 0; part < kScriptParts; ++part)
      if (rd8(kScriptFlags + part) != 0) hidden.push_back(part);
    return hidden;
  }
  static void show_all_parts() {
    for (int part = 0; part < kScriptParts; ++part) wr8(kScriptFlags + part, 0);
  }
};

// These helpers carry signed numbers as their 32-bit pattern, so jump(-3) has the operand
// 0xFFFFFFFD.
ScriptInstruction integer(std::int32_t value) {
  return {C::integer_immediate, static_cast<std::uint32_t>(value)};
}
ScriptInstruction real(float value) { return {C::float_immediate, float_operand(value)}; }
ScriptInstruction int_var(std::int32_t slot) {
  return {C::integer_variable, static_cast<std::uint32_t>(slot)};
}
ScriptInstruction float_var(std::int32_t slot) {
  return {C::float_variable, static_cast<std::uint32_t>(slot)};
}
ScriptInstruction hide(std::int32_t count) {
  return {C::hide_parts, static_cast<std::uint32_t>(count)};
}
ScriptInstruction jump(std::int32_t instructions) {
  return {C::jump, static_cast<std::uint32_t>(instructions)};
}
constexpr ScriptInstruction kEnd{C::end};

// The argument's type picks the overload: bits(1.5f) is the float's pattern 0x3FC00000, while
// bits(-7) is the integer's, 0xFFFFFFF9.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// `hidden` must name every hidden part, whereas `after` is compared only for the slots it names.
struct ProgramCase {
  const char* name;
  ScriptProgram program;
  std::vector<Variable> before;
  std::vector<int> hidden;
  std::vector<Variable> after;
};

}  // namespace

// A comparison pops its two entries and, when false, skips the next instruction: 9 < 5 fails, so
// the end code is passed over and the hide takes the 1 still on the stack. A variable's entry
// holds its slot, not its value, so after 40 + 2 is stored in variable 3 the hide takes part 3.
// Jumps count from the jump itself: in the backward case jump(3) goes from instruction 0 to 3,
// which pushes 6, and jump(-3) goes from 4 to 1, the hide.
TEST_F(DrawScriptRuns, ProgramsHidePartsAndChangeVariables) {
  // clang-format off
  const ProgramCase cases[] = {
      {"an end code first runs nothing", {kEnd, integer(1), hide(1)}, {{0, 4}}, {}, {{0, 4}}},
      {"a false comparison skips the end code",
       {integer(1), integer(9), integer(5), {C::below}, kEnd, hide(1), kEnd}, {}, {1}, {}},
      {"5 < 7 hides part 1",
       {integer(1), integer(5), integer(7), {C::below}, hide(1), kEnd}, {}, {1}, {}},
      {"9 < 7 leaves part 1 drawn",
       {integer(1), integer(9), integer(7), {C::below}, hide(1), kEnd}, {}, {}, {}},
      {"adding to a variable stores the sum and leaves the variable's entry",
       {int_var(3), integer(2), {C::add}, hide(1), kEnd}, {{3, 40}}, {3}, {{3, 42}}},
      {"an immediate result is an immediate",
       {integer(2), integer(3), {C::add}, hide(1), kEnd}, {}, {5}, {}},
      {"a float immediate assigned to an integer variable stores its bits",
       {int_var(2), real(1.5f), {C::assign}, kEnd}, {}, {}, {{2, bits(1.5f)}}},
      {"a variable of the same kind assigns its value",
       {int_var(0), int_var(1), {C::assign}, kEnd}, {{1, 77}}, {}, {{0, 77}, {1, 77}}},
      {"a variable of the other kind assigns its slot",
       {float_var(0), int_var(1), {C::assign}, kEnd}, {{1, 77}}, {}, {{0, 1}}},
      {"assignment to an immediate pops both and changes nothing",
       {integer(4), integer(0), integer(5), {C::assign}, hide(1), kEnd}, {{0, 8}}, {4}, {{0, 8}}},
      {"integer addition and multiplication wrap",
       {int_var(0), integer(1), {C::add}, int_var(1), integer(0x10000), {C::multiply}, kEnd},
       {{0, 0x7FFFFFFF}, {1, 0x10000}}, {}, {{0, 0x80000000}, {1, 0}}},
      {"integer division truncates toward zero",
       {int_var(0), integer(2), {C::divide}, int_var(1), integer(-2), {C::divide}, kEnd},
       {{0, bits(-7)}, {1, 7}}, {}, {{0, bits(-3)}, {1, bits(-3)}}},
      {"subtraction takes the entry pushed last from the one pushed first",
       {int_var(0), integer(5), {C::subtract}, kEnd}, {{0, 2}}, {}, {{0, bits(-3)}}},
      {"float results are the exact result rounded once",
       {float_var(0), real(3.0f), {C::divide}, float_var(1), real(0.0f), {C::divide}, kEnd},
       {{0, bits(1.0f)}, {1, bits(1.0f)}}, {},
       {{0, bits(1.0f / 3.0f)}, {1, 0x7F800000}}},
      {"an integer operand of float arithmetic is taken by its bits",
       {float_var(0), integer(static_cast<std::int32_t>(bits(0.5f))), {C::add}, kEnd},
       {{0, bits(1.0f)}}, {}, {{0, bits(1.5f)}}},
      {"negated immediates",
       {int_var(0), integer(5), {C::negate}, {C::assign},
        int_var(1), real(2.0f), {C::negate}, {C::assign}, kEnd},
       {}, {}, {{0, bits(-5)}, {1, bits(-2.0f)}}},
      {"negated variables change in the table and keep their entries",
       {int_var(2), {C::negate}, float_var(3), {C::negate}, hide(2), kEnd},
       {{2, 7}, {3, bits(1.5f)}}, {2, 3}, {{2, bits(-7)}, {3, bits(-1.5f)}}},
      {"a jump goes on n instructions from itself",
       {integer(1), jump(3), integer(2), kEnd, hide(1), kEnd}, {}, {1}, {}},
      {"a jump goes back", {jump(3), hide(1), kEnd, integer(6), jump(-3)}, {}, {6}, {}},
      {"an unknown code does nothing", {integer(3), {1234, 99}, hide(1), kEnd}, {}, {3}, {}},
      {"hiding pops its count of entries from the top",
       {integer(1), integer(3), integer(5), integer(7), hide(3), hide(0), kEnd}, {}, {3, 5, 7}, {}},
  };
  // clang-format on
  for (const ProgramCase& test : cases) {
    SCOPED_TRACE(test.name);
    show_all_parts();
    // The programs use slots 0 to 3. Clearing them first means that `before` needs to list only
    // the values that are not zero.
    for (std::int32_t slot = 0; slot < 4; ++slot) set_variables({{slot, 0}});
    set_variables(test.before);
    run(test.program);
    EXPECT_EQ(hidden_parts(), test.hidden);
    for (const Variable& v : test.after) EXPECT_EQ(variable(v.slot), v.value) << "slot " << v.slot;
  }
}

// The host's own long double arithmetic is the model, so this relies on a target whose long double
// is the x87 format. Of two quiet NaNs the x87 returns the one with the larger significand, so
// 0x7FC00001 and 0xFFC00100 give 0xFFC00100 in either order.
TEST_F(DrawScriptRuns, FloatArithmeticOnNaNsGivesTheNaNTheX87Picks) {
  const struct {
    std::int32_t code;
    long double (*x87)(long double, long double);
  } operations[] = {
      {C::add, [](long double a, long double b) { return a + b; }},
      {C::subtract, [](long double a, long double b) { return a - b; }},
      {C::multiply, [](long double a, long double b) { return a * b; }},
      {C::divide, [](long double a, long double b) { return a / b; }},
  };
  // Quiet and signalling NaNs of both signs, in both orders and beside a
  // number.
  constexpr std::uint32_t kOperands[] = {0x7FC00001u, 0xFFC00100u, 0x7F800200u, 0xFF800003u,
                                         0x40000000u};
  for (const auto& operation : operations) {
    for (const std::uint32_t a : kOperands) {
      for (const std::uint32_t b : kOperands) {
        // The result is stored in variable 0, the first operand, so the operands must be set again
        // before every run.
        set_variables({{0, a}, {1, b}});
        run({float_var(0), float_var(1), {operation.code}, kEnd});
        const long double x87 =
            operation.x87(x87_loaded(std::bit_cast<float>(a)), x87_loaded(std::bit_cast<float>(b)));
        // Compared as bits, because a NaN never equals itself as a float and the point is which
        // NaN comes out.
        EXPECT_EQ(variable(0), bits(static_cast<float>(x87)))
            << std::hex << a << " " << operation.code << " " << b;
      }
    }
  }
}

// An unordered x87 compare sets the flags for less and for equal together, which is why a NaN
// passes <=, < and == but fails >=, > and !=. In the case of -1 and 1, an unsigned comparison
// would take -1 as 0xFFFFFFFF and turn the four order results round.
TEST_F(DrawScriptRuns, ComparisonsOrderIntegersSignedAndCountUnorderedFloatsAsLessAndEqual) {
  // `holds` is indexed in step with this list, so both must keep the same order.
  constexpr std::int32_t kCodes[] = {C::at_least, C::above,   C::at_most,
                                     C::below,    C::unequal, C::equal};
  struct ComparisonCase {
    const char* name;
    ScriptInstruction a, b;
    bool holds[6];  // >=, >, <=, <, !=, ==
  };
  set_variables({{0, kScriptNaN}, {1, bits(2.0f)}});
  // clang-format off
  const ComparisonCase cases[] = {
      {"-1 and 1", integer(-1), integer(1), {false, false, true, true, true, false}},
      {"variable 2.0 and 2.0", float_var(1), real(2.0f), {true, false, true, false, false, true}},
      {"3.0 and variable 2.0", real(3.0f), float_var(1), {true, true, false, false, true, false}},
      {"NaN and 1.0", real(std::bit_cast<float>(kScriptNaN)), real(1.0f),
       {false, false, true, true, false, true}},
      {"1.0 and variable NaN", real(1.0f), float_var(0), {false, false, true, true, false, true}},
  };
  // clang-format on
  for (const ComparisonCase& test : cases) {
    for (int n = 0; n < 6; ++n) {
      SCOPED_TRACE(std::string(test.name) + ", code " + std::to_string(kCodes[n]));
      show_all_parts();
      // A true comparison goes on to the hide, which takes the 1 pushed first; a false one skips
      // it and no part is hidden.
      run({integer(1), test.a, test.b, {kCodes[n]}, hide(1), kEnd});
      EXPECT_EQ(hidden_parts(), test.holds[n] ? std::vector<int>{1} : std::vector<int>{});
    }
  }
}

// Slot 0 is bound twice, and the later 6 must win over the 5. Variable 1 starts at 2 and equals 9
// only once its binding is in, so part 2 is hidden only if the bindings came before the first
// instruction.
TEST_F(DrawScriptRuns, ADrawTimeRunAppliesThePendingBindingsInOrderBeforeItStarts) {
  set_variables({{0, 1}, {1, 2}});
  set_bindings(3, {{0, 5}, {1, 9}, {0, 6}});
  run({integer(2), int_var(1), integer(9), {C::equal}, hide(1), kEnd});
  EXPECT_EQ(hidden_parts(), std::vector<int>{2});
  EXPECT_EQ(variable(0), 6u);
  EXPECT_EQ(variable(1), 9u);
  EXPECT_EQ(DrawScriptState::binding_count.get(), 0);
}

TEST_F(DrawScriptRuns, ALoadTimeRunAppliesNoBindingButLeavesNone) {
  set_variables({{0, 1}});
  set_bindings(1, {{0, 5}});
  run({kEnd}, RunTime::load);
  EXPECT_EQ(variable(0), 1u);
  // The binding is dropped, not kept for the next draw-time run.
  EXPECT_EQ(DrawScriptState::binding_count.get(), 0);
}

TEST_F(DrawScriptRuns, BindingsBeyondTheTableOrOfNegativeSlotsAreNotApplied) {
  // Bindings 1 to 99 set slot 2, binding 0 aims at slot -1, and binding 100 alone aims at slot 3.
  // Variable 3 staying 0 shows that a run takes no more than 100 bindings, and the marker shows
  // that slot -1 wrote nothing below the variables.
  std::vector<Variable> bindings(101, Variable{2, 1});
  bindings[100] = {3, 1};
  bindings[0] = {-1, 0xABCD};
  wr32(kScriptVariables - 4, 0x5E5E5E5E);
  set_bindings(101, bindings);
  run({kEnd});
  EXPECT_EQ(variable(2), 1u);
  EXPECT_EQ(variable(3), 0u);
  EXPECT_EQ(rd32(kScriptVariables - 4), 0x5E5E5E5Eu);

  // A negative count is taken as no bindings, even though the first entry of the table is filled
  // in.
  set_bindings(-1, {{4, 1}});
  run({kEnd});
  EXPECT_EQ(variable(4), 0u);
}

TEST_F(DrawScriptRuns, ClearingTheBindingsLeavesNone) {
  set_bindings(2, {{0, 1}, {1, 1}});
  game_call<GameFn::clear_draw_script_bindings>();
  EXPECT_EQ(DrawScriptState::binding_count.get(), 0);
}

// The two programs hide different parts, so the hidden part tells which one ran. After the run the
// state still holds the program's start address, not the place where it stopped.
TEST_F(DrawScriptRuns, ModeZeroRunsTheLoadProgramAndAnyOtherTheDrawProgram) {
  poke_program(kLoadProgram, {integer(1), hide(1), kEnd});
  poke_program(kDrawProgram, {integer(2), hide(1), kEnd});
  for (const auto& [mode, part] :
       std::vector<std::pair<std::int32_t, int>>{{0, 1}, {1, 2}, {-1, 2}, {7, 2}}) {
    SCOPED_TRACE(mode);
    show_all_parts();
    game_call<GameFn::run_draw_script>(kScriptRecord, mode);
    EXPECT_EQ(hidden_parts(), std::vector<int>{part});
    EXPECT_EQ(DrawScriptState::part_flags.get(), kScriptFlags);
    EXPECT_EQ(DrawScriptState::variables.get(), kScriptVariables);
    EXPECT_EQ(DrawScriptState::program.get(), mode == 0 ? kLoadProgram : kDrawProgram);
  }
}

TEST_F(DrawScriptRuns, ARunEndsAfterTenThousandInstructionsWithOneLogLine) {
  const std::string line = "draw script 00300000: stopped after 10000 instructions";
  // A jump of 0 goes to itself, so only the instruction limit can end this run.
  run({jump(0)});
  EXPECT_EQ(log_count(line), 1u);
  EXPECT_EQ(DrawScriptState::binding_count.get(), 0);

  // Exactly as many instructions before the end code run to the end.
  ScriptProgram longest(kDrawScriptInstructionLimit, ScriptInstruction{0});
  // One more instruction, inserted at the front further down, is enough to bring the stop and a
  // second log line. The log count adds up over the whole test, so it reads 1, 1 and then 2.
  longest.push_back(kEnd);
  run(longest);
  EXPECT_EQ(log_count(line), 1u);
// GCC 12 at -O2 sees a null pointer in the vector's own reallocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
  longest.insert(longest.begin(), ScriptInstruction{0});
#pragma GCC diagnostic pop
  run(longest);
  EXPECT_EQ(log_count(line), 2u);
}

TEST_F(DrawScriptRuns, PushesBeyondTwoHundredEntriesAreDropped) {
  // The 199 zeros and the 5 fill the stack to its 200 entries. If one of the fifty 9s after them
  // replaced the top, the hide would take part 9 and not part 5.
  ScriptProgram program(199, integer(0));
  program.push_back(integer(5));
  program.insert(program.end(), 50, integer(9));
  program.push_back(hide(1));
  program.push_back(kEnd);
  run(program);
  EXPECT_EQ(hidden_parts(), std::vector<int>{5});
  // The state's addresses are unchanged, so the dropped entries did not spill over them.
  EXPECT_EQ(DrawScriptState::part_flags.get(), kScriptFlags);
  EXPECT_EQ(DrawScriptState::variables.get(), kScriptVariables);
  EXPECT_EQ(DrawScriptState::program.get(), kDrawProgram);
}

TEST_F(DrawScriptRuns, PartsOutsideTheRunsLimitAreNotHidden) {
  wr8(kScriptFlags - 1, 0);
  // The hide pops 3, then 4, then -1. Under a limit of 4 only parts 0 to 3 can be hidden, so 4 is
  // refused. Part -1 would have its flag in the byte before the table, which hidden_parts() does
  // not look at.
  const ScriptProgram program = {integer(-1), integer(4), integer(3), hide(3), kEnd};
  {
    // The limit lasts as long as this object, so the run after the block has none.
    const DrawScriptPartLimit limit(4);
    run(program);
    EXPECT_EQ(hidden_parts(), std::vector<int>{3});
  }
  EXPECT_EQ(rd8(kScriptFlags - 1), 0u);
  // Without a limit only a negative part is refused.
  show_all_parts();
  run(program);
  EXPECT_EQ(hidden_parts(), (std::vector<int>{3, 4}));
  EXPECT_EQ(rd8(kScriptFlags - 1), 0u);
}

// An entry popped from an empty stack has value 0, which a hide reads as part 0. In the addition
// case the 3 is popped as the second operand; the missing first one is a zero entry and stays as
// the result, so part 0 is hidden and not part 3. A comparison that finds no number runs the next
// instruction and does not skip it.
TEST_F(DrawScriptRuns, AnEmptyStackGivesEntriesOfKindAndValueZero) {
  // clang-format off
  const ProgramCase cases[] = {
      {"hiding from an empty stack hides part 0", {hide(1), kEnd}, {}, {0}, {}},
      {"a huge count hides the entries and part 0",
       {integer(3), hide(INT_MAX), kEnd}, {}, {0, 3}, {}},
      {"a comparison without a number goes on",
       {{C::equal}, integer(2), hide(1), kEnd}, {}, {2}, {}},
      {"arithmetic without a number keeps its empty first entry",
       {integer(3), {C::add}, hide(1), kEnd}, {}, {0}, {}},
      {"negating nothing does nothing", {{C::negate}, integer(2), hide(1), kEnd}, {}, {2}, {}},
  };
  // clang-format on
  for (const ProgramCase& test : cases) {
    SCOPED_TRACE(test.name);
    show_all_parts();
    run(test.program);
    EXPECT_EQ(hidden_parts(), test.hidden);
  }
}

// The marker lies where slot -1 would keep its value. Assignment, negation and addition each aim
// at it, and the last assignment reads slot -1 into variable 0, which must go from 5 to 0 and not
// to the marker.
TEST_F(DrawScriptRuns, NegativeVariableSlotsReadZeroAndAreNotWritten) {
  wr32(kScriptVariables - 4, 0x5E5E5E5E);
  set_variables({{0, 5}});
  run({int_var(-1),
       integer(9),
       {C::assign},
       int_var(-1),
       {C::negate},
       int_var(-1),
       integer(1),
       {C::add},
       int_var(0),
       int_var(-1),
       {C::assign},
       kEnd});
  EXPECT_EQ(rd32(kScriptVariables - 4), 0x5E5E5E5Eu);
  EXPECT_EQ(variable(0), 0u);
}

// These are the two cases in which the processor's signed divide faults: a zero divisor, and
// INT_MIN / -1, whose quotient 2147483648 does not fit in 32 bits.
TEST_F(DrawScriptRuns, AnIntegerDivisionTheProcessorRefusesIsTheDivideError) {
  for (const auto& [dividend, divisor] :
       std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {INT_MIN, -1}}) {
    SCOPED_TRACE(divisor);
    EXPECT_EXIT(run({integer(dividend), integer(divisor), {C::divide}, kEnd}),
                ::testing::ExitedWithCode(1), "");
    // The run ends a child process, but the line it logged is counted here too, so the second pair
    // brings the total to 2.
    EXPECT_EQ(log_count("FATAL: divide error at 004c7d84"), divisor == 0 ? 1u : 2u);
  }
}

TEST_F(DrawScriptRuns, VariablesKeepTheirValuesFromRunToRun) {
  // The sample that counts draws and hides part 2 at every third, starting
  // again from 0.
  const ScriptProgram counting = sample_script_programs()[1].second;
  set_variables({{0, 0}});
  // The first two runs count to 1 and 2, where "at least 3" is false, so the jump is skipped and
  // the end code reached. The third makes 3, jumps past the end code, sets the variable back to 0
  // and hides part 2; the fourth counts 1 again.
  for (const auto& [count, hidden] : std::vector<std::pair<std::uint32_t, std::vector<int>>>{
           {1, {}}, {2, {}}, {0, {2}}, {1, {}}}) {
    show_all_parts();
    run(counting);
    EXPECT_EQ(variable(0), count);
    EXPECT_EQ(hidden_parts(), hidden);
  }
}
