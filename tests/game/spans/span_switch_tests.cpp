// The span routines that switch on the texture-step mode word: the dispatch
// and its guest frame, the texture stepping of each case body, the loop of
// one colour per span, and the mode table read from guest memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/render3d/colour_tables.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/spans/span_test.h"
#include "tests/support/bytes.h"

namespace {

std::vector<SpanEntry> switch_routines() {
  std::vector<SpanEntry> routines;
  for (const SpanEntry& entry : kSpanEntries)
    if (is_switch_routine(entry)) routines.push_back(entry);
  return routines;
}

class SpanSwitch : public SpanTest {
 protected:
  static void clear_depth_rows() {
    for (std::uint32_t at = 0; at < kDepthBytes; at += 4) wr32(kDepthBuffer + at, 0);
  }
};

// The light and fog rows of the scanline map every value to itself, so each
// pixel shows its texel: its offset from the scanline's texel plus 17.
TEST_F(SpanSwitch, ACaseBodyStepsTheTexelAndOnlyTheFractionsThatItsModeMoves) {
  struct Case {
    std::uint32_t mode, u, u_step, v, v_step, texel_step;
    std::vector<int> offsets;  // of pixels 0 to 3
    std::uint32_t u_after, v_after;
  };
  const Case cases[] = {
      // Mode 0 keeps both fractions at the span's start, whatever the steps.
      {0, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 3, {0, 3, 6, 9}, 0x80000000, 0x80000000},
      // Mode 1: the first u step carries; the v fraction never moves.
      {1, 0xFFFFFFFF, 1, 0x80000000, 0x80000000, 2, {0, 3, 5, 7}, 3, 0x80000000},
      // Mode 2: v carries add the row length; a u carry is never added.
      {2, 0xFFFFFFFF, 1, 0x80000000, 0x80000000, 1, {0, 17, 18, 35}, 0xFFFFFFFF, 0x80000000},
      // Mode 3 with both steps 0 draws what mode 0 draws.
      {3, 0x80000000, 0, 0x12345678, 0, 2, {0, 2, 4, 6}, 0x80000000, 0x12345678},
      {0, 0x80000000, 0, 0x12345678, 0, 2, {0, 2, 4, 6}, 0x80000000, 0x12345678},
      // Mode 3 moves both, each carry once.
      {3, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 1, {0, 18, 19, 37}, 0x80000000, 0x80000000},
  };
  const Scanline line = scanline(0, 4);
  for (std::uint32_t value = 0; value < kColourTableRowBytes; ++value) {
    wr8(line.light_row + value, static_cast<std::uint8_t>(value));
    wr8(line.fog_row + value, static_cast<std::uint8_t>(value));
  }
  for (int k = -16; k < 64; ++k) wr8(line.texel + static_cast<std::uint32_t>(k), static_cast<std::uint8_t>(k + 17));
  for (const SpanEntry& entry : switch_routines()) {
    for (const Case& c : cases) {
      clear_depth_rows();
      Triangle triangle = triangle_of({line});
      triangle.scanlines[0].u_fraction = c.u;
      triangle.scanlines[0].v_fraction = c.v;
      triangle.steps.u_fraction = c.u_step;
      triangle.steps.v_fraction = c.v_step;
      triangle.steps.texel = c.texel_step;
      triangle.steps.v_carry = 16;
      triangle.mode = c.mode;
      draw(entry, triangle);
      Bytes expected;
      for (const int offset : c.offsets) expected.push_back(static_cast<std::uint8_t>(offset + 17));
      EXPECT_EQ(peek_bytes(window_at(1, 0), 4), expected) << name_of(entry) << ", mode " << c.mode;
      EXPECT_EQ(SpanState::u_accumulator.get(), c.u_after) << name_of(entry) << ", mode " << c.mode;
      EXPECT_EQ(SpanState::v_accumulator.get(), c.v_after) << name_of(entry) << ", mode " << c.mode;
    }
  }
}

TEST_F(SpanSwitch, AModeWordAbove3ReturnsItAtOnceAndWritesNothing) {
  for (const SpanEntry& entry : switch_routines()) {
    for (const std::uint32_t mode : {4u, 0x80000000u, 0xFFFFFFFFu}) {
      Triangle triangle = triangle_of({scanline(0, 4), scanline(0, 4)});
      triangle.mode = mode;
      set_up(triangle, entry.group);
      wr8(flag_at(1), 0);
      const Snapshot before = take_snapshot();
      poison_general_registers();
      const GuestCpuState registers = g_cpu;
      run(entry);
      EXPECT_EQ(first_difference(take_snapshot(), before), "") << name_of(entry) << std::hex << mode;
      EXPECT_EQ(g_cpu.eax, mode) << name_of(entry);
      EXPECT_TRUE(edge_advance_returns().empty()) << name_of(entry);
      expect_registers_kept(registers, name_of(entry));
    }
  }
}

// The light row adds 3 and the fog rows flip bits: the neutral one at its
// address and a copy of it elsewhere. Texels 10, 11, 12 ... from the
// scanline's texel on; a pixel left alone keeps 0xEE.
TEST_F(SpanSwitch, AStillTexelFillsEachSpanWithOneColourInGroup4Kind10Mode0Only) {
  constexpr std::uint32_t kCopy = kFogRows + 0x1000;
  constexpr int kLeftAlone = -1;
  struct Case {
    const char* what;
    unsigned group;
    std::uint32_t texel_step, fog_row;
    std::vector<std::uint32_t> stored;  // depth entries of pixels 0 to 3; the depth is 1
    std::vector<int> drawn;
  };
  constexpr int kShaded = (10 + 3) ^ 0x55;
  const Case cases[] = {
      {"the neutral row looked up", 4, 0, kFogTable, {0, 0, 0, 0}, {kShaded, kShaded, kShaded, kShaded}},
      {"another row", 4, 0, kCopy, {0, 0, 0, 0}, {kShaded, kShaded, kShaded, kShaded}},
      {"a moving texel", 4, 1, kFogTable, {0, 0, 0, 0}, {13, 14, 15, 16}},
      {"no such loop without the depth test", 8, 0, kFogTable, {}, {13, 13, 13, 13}},
      {"hidden pixels", 4, 0, kFogTable, {5, 0, 1, 0}, {kLeftAlone, kShaded, kLeftAlone, kShaded}},
      {"all hidden", 4, 0, kFogTable, {5, 5, 5, 5}, {kLeftAlone, kLeftAlone, kLeftAlone, kLeftAlone}},
  };
  for (std::uint32_t value = 0; value < kColourTableRowBytes; ++value) {
    wr8(kFogTable + value, static_cast<std::uint8_t>(value ^ 0x55));
    wr8(kCopy + value, static_cast<std::uint8_t>(value ^ 0x55));
    wr8(kLightRows + value, static_cast<std::uint8_t>(value + 3));
  }
  for (std::uint32_t k = 0; k < 8; ++k) wr8(kTexture + k, static_cast<std::uint8_t>(10 + k));
  for (const Case& c : cases) {
    clear_depth_rows();
    for (std::uint32_t column = 0; column < c.stored.size(); ++column) wr32(depth_at(1, column), c.stored[column]);
    for (std::uint32_t column = 0; column < 4; ++column) wr8(window_at(1, column), 0xEE);
    Triangle triangle = triangle_of({scanline(0, 4)});
    Scanline& line = triangle.scanlines[0];
    line.light_row = kLightRows;
    line.fog_row = c.fog_row;
    line.texel = kTexture;
    line.u_fraction = 0x1234;
    line.v_fraction = 0x5678;
    triangle.steps.texel = c.texel_step;
    triangle.mode = 0;
    draw(span_entry(c.group, 10), triangle);
    Bytes expected;
    for (const int colour : c.drawn) expected.push_back(static_cast<std::uint8_t>(colour == kLeftAlone ? 0xEE : colour));
    EXPECT_EQ(peek_bytes(window_at(1, 0), 4), expected) << c.what;
    for (std::uint32_t column = 0; column < c.stored.size(); ++column) {
      const bool drawn = c.drawn[column] != kLeftAlone;
      EXPECT_EQ(rd32(depth_at(1, column)), drawn ? 1u : c.stored[column]) << c.what << ", " << column;
    }
    EXPECT_EQ(SpanState::u_accumulator.get(), 0x1234u) << c.what;
    EXPECT_EQ(SpanState::v_accumulator.get(), 0x5678u) << c.what;
  }
}

// A switch routine without the depth test keeps no locals, so a case body
// of another one runs on its frame: it draws its own kind and returns to the
// caller.
TEST_F(SpanSwitch, AModeTableEntryNamingAnotherSwitchRoutinesCaseBodyGoesOnThere) {
  const SpanEntry& kind10 = span_entry(8, 10);
  const SpanEntry& kind11_mode1 = case_entry(8, 11, 1);
  Triangle triangle = triangle_of({scanline(0, 20), scanline(2, 20)});
  triangle.steps.u_fraction = 0x40000000;
  triangle.steps.fog_rows = 256;
  triangle.steps.fog_fraction = 0x30000000;
  triangle.mode = 1;
  set_up(triangle, 8);
  const Snapshot before = take_snapshot();
  wr32(address_of(kind10) - kModeTableBytes + 4, address_of(kind11_mode1));
  poison_general_registers();
  const GuestCpuState registers = g_cpu;
  run(kind10);
  const Snapshot drawn = take_snapshot();
  expect_registers_kept(registers, "through the other case body");
  EXPECT_EQ(edge_advance_returns(), (std::vector<std::uint32_t>{kind11_mode1.edge_advance_return,
                                                                kind11_mode1.edge_advance_return}));

  restore(before);
  set_up(triangle, 8);
  run(span_entry(8, 11));
  EXPECT_EQ(first_difference(drawn, take_snapshot()), "");
}

// The depth step of the `EdgeRecord` is 1 and the register holds 5.
TEST_F(SpanSwitch, ACaseBodyRunsOnItsSwitchRoutinesFrameAndLeavesThroughIt) {
  const GeneralRegisters saved{0, 0, 0, 0xB0B0B0B0, 0xE0E0E0E0, 0x51515151, 0xD1D1D1D1};
  for (const SpanEntry& entry : kSpanEntries) {
    if (!is_case_body(entry)) continue;
    clear_depth_rows();
    set_up(triangle_of({scanline(0, 3)}), entry.group);
    kEdgeRecord.depth_step_x().set(1);
    poison_general_registers();
    const std::uint32_t esp = g_cpu.esp;
    run_case_body(entry, saved, 5);
    EXPECT_EQ(g_cpu.esp, esp) << name_of(entry);
    EXPECT_EQ(g_cpu.ebx, saved.ebx) << name_of(entry);
    EXPECT_EQ(g_cpu.ebp, saved.ebp) << name_of(entry);
    EXPECT_EQ(g_cpu.esi, saved.esi) << name_of(entry);
    EXPECT_EQ(g_cpu.edi, saved.edi) << name_of(entry);
    EXPECT_EQ(edge_advance_returns(), std::vector<std::uint32_t>{entry.edge_advance_return});
    if (entry.group == 4) {
      EXPECT_EQ(rd32(depth_at(1, 0)), 1u) << name_of(entry);
      EXPECT_EQ(rd32(depth_at(1, 1)), 6u) << name_of(entry);
      EXPECT_EQ(rd32(depth_at(1, 2)), 11u) << name_of(entry);
    }
  }
}

using SpanSwitchDeathTest = SpanSwitch;

TEST_F(SpanSwitchDeathTest, AModeTableEntryThatNothingIsBoundToEndsTheProgram) {
  const SpanEntry& routine = span_entry(4, 10);
  Triangle triangle = triangle_of({scanline(0, 1)});
  triangle.mode = 2;
  set_up(triangle, routine.group);
  wr32(address_of(routine) - kModeTableBytes + 8, 0x4D4190);
  EXPECT_EXIT(run(routine), ::testing::ExitedWithCode(1),
              "jump to unknown code 004d4190 from 004d3d38");
}

}  // namespace
