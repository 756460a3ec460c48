// The scanline loop that every span routine shares: span bounds, empty
// scanlines, the lazy clear of depth rows, the depth test, the stop
// conditions, the call of the edge-advance routine and the poll.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "tests/game/spans/span_test.h"
#include "tests/support/bytes.h"

namespace {

// Group 8, kind 9: single pixels, no depth test, no blend, each pixel its
// texel; group 4, kind 9 the same with the depth test.
const SpanEntry& plain_routine() { return span_entry(8, 9); }
const SpanEntry& depth_routine() { return span_entry(4, 9); }

// The helpers write known values into texture and depth memory, so that a wrong column, a repeated
// pixel or a stray store shows up as a wrong number when a test reads memory back.
class SpanFrame : public SpanTest {
 protected:
  // Texels 1, 2, 3 ... from the scanline's texel on.
  static void number_texels() {
    // Pixel k of a span shows k + 1, so one comparison checks both place and order. 250 texels
    // keep the numbers from 1 to 250: they fit a byte and never reach 0. A wider span would run
    // past the numbered part.
    for (std::uint32_t k = 0; k < 250; ++k) wr8(kTexture + kRunBytes / 2 + k, 1 + k);
  }

  // The window bytes of 3D row `row` from column `from` to `to`, exclusive.
  static Bytes window_row(std::uint32_t row, std::int32_t from, std::int32_t to) {
    // `from` may be negative. The cast turns -8 into 0xFFFFFFF8 and the 32-bit sum wraps, which
    // gives the address 8 bytes before the row's first column.
    return peek_bytes(window_at(row, 0) + static_cast<std::uint32_t>(from),
                      static_cast<std::size_t>(to - from));
  }

  // A row of depth entries, all `value`.
  static void fill_depth_row(std::uint32_t row, std::uint32_t value) {
    // The whole pitch is filled, not just the buffer width, so that a test can also look at
    // entries that the clear must leave alone.
    for (std::uint32_t column = 0; column < kDepthPitch; ++column) wr32(depth_at(row, column), value);
  }
};

// The edges have 16 fraction bits. The span begins at the left edge's whole column and stops
// before the right edge's, so its width is the difference of the two floors, and zero or less
// draws nothing.
TEST_F(SpanFrame, ASpanRunsFromTheLeftEdgeUpToTheRightOneBothRoundedDown) {
  struct Case {
    std::int32_t x_left, x_right;
    std::int32_t first, width;  // drawn columns
  };
  // The negative edges tell rounding down from rounding towards zero: -1.5 to 1 must draw columns
  // -2, -1 and 0, while truncation would begin at -1 and lose a pixel.
  const Case cases[] = {
      {0x00058000, 0x0008FFFF, 5, 3},   // 5.5 to just below 9: 5, 6 and 7
      {0x00050000, 0x00060000, 5, 1},
      {-0x00018000, 0x00010000, -2, 3},  // -1.5 rounds to -2
      {-0x00000001, 0x00000001, -1, 1},
      {0x0003FFFF, 0x00030000, 3, 0},   // both in column 3: empty
      {0x00050000, 0x0004FFFF, 5, 0},   // right edge left of the left one
  };
  number_texels();
  for (const Case& c : cases) {
    // The fill begins 16 bytes before the row, so the columns left of 0 that are compared below
    // hold fresh random bytes too. The copy taken next is what each byte outside the span must
    // still equal.
    fill_random(window_at(1, 0) - 16, kWindowPitch);
    const Bytes before = window_row(1, -8, 16);
    Scanline line = scanline(0, 0);
    line.x_left = c.x_left;
    line.x_right = c.x_right;
    draw(plain_routine(), triangle_of({line}));
    Bytes expected = before;
    // The copy begins at column -8, hence the 8 added to the index: column -2 is element 6.
    for (std::int32_t k = 0; k < c.width; ++k)
      expected[static_cast<std::size_t>(c.first + k + 8)] = static_cast<std::uint8_t>(1 + k);
    EXPECT_EQ(window_row(1, -8, 16), expected) << std::hex << c.x_left << " to " << c.x_right;
  }
}

TEST_F(SpanFrame, AnEmptyScanlineTouchesNoFlagNorDepthRowYetMovesTheLinePointersOn) {
  number_texels();
  for (const std::int32_t width : {0, -1}) {
    // With the flag at 0 and the entries at 0x55, a clear would show twice: the flag would become
    // 1 and the entries 0.
    wr8(flag_at(1), 0);
    fill_depth_row(1, 0x55);
    SpanState::u_accumulator.set(0xABCD);
    Triangle triangle = triangle_of({scanline(4, width), scanline(4, 2)});
    triangle.steps.u_fraction = 0x1000;
    draw(depth_routine(), triangle);

    EXPECT_EQ(rd8(flag_at(1)), 0) << width;
    EXPECT_EQ(rd32(depth_at(1, 0)), 0x55u);
    EXPECT_EQ(rd32(depth_at(1, 4)), 0x55u);
    EXPECT_EQ(window_row(2, 4, 6), (Bytes{1, 2}));
    EXPECT_EQ(rd32(depth_at(2, 4)), 1u);
    EXPECT_EQ(SpanState::row_budget.get(), 1) << "the last scanline is not counted off";
    // Two pixels at 0x1000 each, from a fraction of 0, make 0x2000. A step taken for the empty
    // scanline would add to that.
    EXPECT_EQ(SpanState::u_accumulator.get(), 0x2000u) << "from the second span alone";
  }
}

TEST_F(SpanFrame, TheFirstSpanOnARowClearsTheWholeRowOnceAndEmptySpansNever) {
  number_texels();
  fill_depth_row(1, 0x55);
  fill_depth_row(2, 0x55);
  wr8(flag_at(1), 0);
  wr8(flag_at(2), 0);
  // The clear covers as many entries as the buffer is wide, here columns 0 to 99. Column 100 still
  // lies within the row's pitch and must keep its 0x55.
  kCamera.buffer_width().set(100);
  // Row 1 drawn at columns 10 to 12, row 2 only by empty spans.
  draw(depth_routine(), triangle_of({scanline(10, 3), scanline(10, 0)}));

  EXPECT_EQ(rd8(flag_at(1)), 1);
  // Columns 9 and 13 are the neighbours of the span, 0 and 99 the ends of the cleared part: a
  // clear of the span's own columns alone would fail here.
  for (const std::uint32_t column : {0u, 9u, 13u, 99u}) EXPECT_EQ(rd32(depth_at(1, column)), 0u) << column;
  EXPECT_EQ(rd32(depth_at(1, 10)), 1u);
  EXPECT_EQ(rd32(depth_at(1, 100)), 0x55u) << "beyond the buffer width";
  EXPECT_EQ(rd8(flag_at(2)), 0);
  EXPECT_EQ(rd32(depth_at(2, 0)), 0x55u);

  // A second triangle on the row draws against what the first left.
  draw(depth_routine(), triangle_of({scanline(8, 6)}));
  EXPECT_EQ(rd32(depth_at(1, 8)), 1u);
  // The second span starts at column 8, so it would have put texels 3, 4 and 5 here. Had the row
  // been cleared again, its depth of 1 would have passed against 0 and drawn them.
  EXPECT_EQ(window_row(1, 10, 13), (Bytes{1, 2, 3})) << "hidden, equal depth";
}

TEST_F(SpanFrame, ARowWhoseFlagIsSetKeepsItsEntries) {
  fill_depth_row(1, 7);
  Triangle triangle = triangle_of({scanline(0, 4)});
  // Depth 5 loses against the stored 7. After a wrong clear it would pass against 0 and leave 5 in
  // column 0.
  triangle.scanlines[0].depth = 5;
  draw(depth_routine(), triangle);
  EXPECT_EQ(rd32(depth_at(1, 0)), 7u);
  EXPECT_EQ(rd32(depth_at(1, 100)), 7u);
}

TEST_F(SpanFrame, TheClearStoresThroughTheExtraSegmentAndStopsAtTheEndOfGuestMemory) {
  struct Case {
    std::uint32_t es_base, depth_row, entries;
    std::uint32_t cleared_from, cleared_bytes;
  };
  const Case cases[] = {
      {0, depth_at(1, 0), 0, 0, 0},
      {0, depth_at(1, 0), 3, depth_at(1, 0), 12},
      {0x40, depth_at(1, 0), 2, depth_at(1, 0) + 0x40, 8},
      {0, 0xFFFFFFF8, 0x100000, 0xFFFFFFF8, 8},  // far more than the guard above
  };
  for (const Case& c : cases) {
    fill_random(0, 0x100);
    fill_random(depth_at(1, 0) - 0x10, 0x110);
    fill_random(0xFFFFFF00, 0x100);
    const Bytes low = peek_bytes(0, 0x100);
    // A span of width 1 that no depth value passes, so only the clear writes.
    Triangle triangle = triangle_of({scanline(0, 1)});
    triangle.scanlines[0].depth = 0;
    // The setup and the run are separate calls here, because the depth row, flag, width and
    // segment base have to be replaced between the two.
    set_up(triangle, depth_routine().group);
    SpanState::depth_row.set(c.depth_row);
    wr8(flag_at(1), 0);
    kCamera.buffer_width().set(static_cast<std::int32_t>(c.entries));
    g_cpu.es_base = c.es_base;
    run(depth_routine());
    // The CPU state is global, so the base goes back to 0 before the next case sets up and runs.
    g_cpu.es_base = 0;

    // The flag is set even when the width is 0 and no entry is cleared, and it lands at its own
    // address when the ES base is 0x40: only the clear of the entries is moved by that base.
    EXPECT_EQ(rd8(flag_at(1)), 1);
    for (std::uint32_t at = 0; at < c.cleared_bytes; ++at)
      EXPECT_EQ(rd8(c.cleared_from + at), 0) << std::hex << c.cleared_from + at;
    if (c.cleared_bytes != 0) {
      EXPECT_NE(rd32(c.cleared_from - 4), 0u) << "before the row";
    }
    // For the row at 0xFFFFFFF8 the sum wraps to 0: its 8 bytes end with guest memory, and there
    // is no entry after them to look at.
    if (c.cleared_bytes != 0 && c.cleared_from + c.cleared_bytes != 0) {
      EXPECT_NE(rd32(c.cleared_from + c.cleared_bytes), 0u) << "after the row";
    }
    EXPECT_EQ(peek_bytes(0, 0x100), low) << "nothing wraps to guest address 0";
  }
}

TEST_F(SpanFrame, APixelIsDrawnOnlyWhereItsDepthIsGreaterUnsigned) {
  struct Case {
    std::uint32_t stored, depth;
    bool drawn;
  };
  // The pairs with 0x80000000 tell an unsigned comparison from a signed one, which would reverse
  // both results. The pair 0 and 0 shows that depth 0 stays hidden even on a cleared row.
  const Case cases[] = {
      {5, 6, true},          {6, 6, false},         {7, 6, false},
      {0, 0, false},         {0, 1, true},          {5, 0x80000000, true},
      {0x80000000, 5, false}, {0xFFFFFFFE, 0xFFFFFFFF, true},
  };
  number_texels();
  for (const Case& c : cases) {
    wr32(depth_at(1, 3), c.stored);
    wr8(window_at(1, 3), 0xEE);
    Triangle triangle = triangle_of({scanline(3, 1)});
    triangle.scanlines[0].depth = c.depth;
    draw(depth_routine(), triangle);
    EXPECT_EQ(rd8(window_at(1, 3)), c.drawn ? 1 : 0xEE) << std::hex << c.stored << " " << c.depth;
    // Pixel and depth entry change together or not at all: a hidden pixel must leave the stored
    // depth as it was.
    EXPECT_EQ(rd32(depth_at(1, 3)), c.drawn ? c.depth : c.stored);
  }
}

TEST_F(SpanFrame, TheTriangleEndsWhenTheEdgeAdvanceSaysSoOrTheLineCountRunsOut) {
  struct Case {
    const char* what;
    std::int64_t line_count;
    std::vector<std::uint32_t> advances;
    std::size_t calls;               // of the edge advance, one per scanline drawn
    std::uint32_t rows_moved;        // line pointers moved on
    std::uint32_t line_count_after;
  };
  // A result of 0 from the edge advance ends the triangle before the pointers move or the count
  // drops. Any other result moves them on, and the count is tested after it is lowered: 2 gives
  // two scanlines, while 0 becomes 0xFFFFFFFF and does not stop the loop.
  const Case cases[] = {
      {"edge advance 0 first", 5, {0}, 1, 0, 5},
      {"count runs out", 2, {1, 1, 1, 1}, 2, 2, 0},
      {"edge advance ends first", 9, {7, 1, 0}, 3, 2, 7},
      {"count 0 wraps", 0, {1, 1, 0}, 3, 2, 0xFFFFFFFE},
  };
  number_texels();
  for (const Case& c : cases) {
    Triangle triangle = triangle_of(std::vector<Scanline>(c.advances.size(), scanline(0, 1)));
    triangle.advances = c.advances;
    triangle.line_count = c.line_count;
    draw(depth_routine(), triangle);
    EXPECT_EQ(edge_advance_returns().size(), c.calls) << c.what;
    EXPECT_EQ(SpanState::screen_row.get(), window_at(1 + c.rows_moved, 0)) << c.what;
    EXPECT_EQ(SpanState::depth_row.get(), depth_at(1 + c.rows_moved, 0)) << c.what;
    EXPECT_EQ(SpanState::row_flag.get(), flag_at(1 + c.rows_moved)) << c.what;
    EXPECT_EQ(static_cast<std::uint32_t>(SpanState::row_budget.get()), c.line_count_after) << c.what;
  }
}

// A case body is reached through its switch routine with its mode word; the
// loop of one colour per span calls the edge advance from a place of its own
// for every scanline, an empty one too.
TEST_F(SpanFrame, EveryRoutineAndCaseBodyCallsTheEdgeAdvanceWithItsOwnReturnAddressOnTheStack) {
  std::vector<std::uint32_t> entries;
  for (const SpanEntry& entry : kSpanEntries) entries.push_back(address_of(entry));
  // In sorted order the next larger address bounds a routine from above, so a return address can
  // be checked to lie in the right one.
  std::sort(entries.begin(), entries.end());
  const auto expect_inside = [&](const SpanEntry& entry, std::uint32_t return_address) {
    const std::uint32_t start = address_of(entry);
    const auto next = std::upper_bound(entries.begin(), entries.end(), start);
    // Taking off the length of the call gives the address of the call itself, which must lie
    // beyond the entry point.
    EXPECT_GT(return_address - kEdgeAdvanceCallBytes, start);
    if (next != entries.end()) {
      EXPECT_LT(return_address, *next);
    }
  };
  for (const SpanEntry& entry : kSpanEntries) {
    if (is_switch_routine(entry)) continue;
    const SpanEntry& routine = span_entry(entry.group, entry.kind);
    Triangle triangle = triangle_of({scanline(0, 2), scanline(0, 2)});
    if (is_case_body(entry)) triangle.mode = static_cast<std::uint32_t>(entry.stepping);
    draw(routine, triangle);
    EXPECT_EQ(edge_advance_returns(), std::vector<std::uint32_t>(2, entry.edge_advance_return))
        << game_function_info(entry.function).name;
    expect_inside(entry, entry.edge_advance_return);
    // A zero marks an entry without a separate loop for spans of one colour. For the others a
    // texel step of 0 leads there, and the empty first scanline must report the same return
    // address as the drawn one.
    if (entry.still_texture_return == 0) continue;
    triangle = triangle_of({scanline(0, 0), scanline(0, 2)});
    triangle.mode = static_cast<std::uint32_t>(entry.stepping);
    triangle.steps.texel = 0;
    draw(routine, triangle);
    EXPECT_EQ(edge_advance_returns(), std::vector<std::uint32_t>(2, entry.still_texture_return))
        << game_function_info(entry.function).name;
    expect_inside(entry, entry.still_texture_return);
  }
}

using SpanFrameDeathTest = SpanFrame;

TEST_F(SpanFrameDeathTest, AnEdgeAdvanceThatNothingIsBoundToEndsTheProgramNamingTheCall) {
  set_up(triangle_of({scanline(0, 1)}), 3);
  SpanState::edge_advance.set(0x4BE300);
  // The statement runs in a child process, so the exit does not end the test program, and the text
  // is matched against what the child writes to stderr.
  EXPECT_EXIT(run(span_entry(3, 2)), ::testing::ExitedWithCode(1),
              "call to unknown code 004be300 from 004d09d5");
}

// What the game's keyboard handler saw when the poll ran it.
struct AtPoll {
  int polls = 0;
  Bytes window;
  std::uint32_t u_fraction = 0, v_fraction = 0, light_fraction = 0, fog_fraction = 0;
};
// The handler is bound as a template argument and takes no parameters, so what it sees can only
// reach the test through a global.
AtPoll g_at_poll;

void note_state_at_poll() {
  ++g_at_poll.polls;
  g_at_poll.window = peek_bytes(SpanTest::kWindow + SpanTest::kWindowPitch, 8);
  g_at_poll.u_fraction = SpanState::u_accumulator.get();
  g_at_poll.v_fraction = SpanState::v_accumulator.get();
  g_at_poll.light_fraction = SpanState::light_accumulator.get();
  g_at_poll.fog_fraction = SpanState::fog_accumulator.get();
}

TEST_F(SpanFrame, APollAskedForDuringASpanIsServedBeforeItEndsWithTheFractionsStored) {
  g_at_poll = {};
  const ScopedGameFunction handler(GameFn::keyboard_irq_handler,
                                   &game_function<&note_state_at_poll, ReturnFrame::interrupt>);
  rt_set_pm_vector(kKeyboardVector, guest_address_of(GameFn::keyboard_irq_handler));
  push_keyboard_scan_code(0x1E);
  number_texels();
  // Light row: each texel itself; fog row: never 0.
  for (std::uint32_t at = 0; at < 0x100; ++at) {
    wr8(kLightRows + at, static_cast<std::uint8_t>(at));
    // Bit 7 makes each drawn pixel non-zero, so a 0 in the handler's copy means not drawn yet.
    // Texel 1 passes the light row as 1 and comes out as 0x81.
    wr8(kFogRows + at, static_cast<std::uint8_t>(0x80 | at));
  }
  Triangle triangle = triangle_of({scanline(0, 200)});
  Scanline& line = triangle.scanlines[0];
  line.u_fraction = 0x10;
  line.v_fraction = 0x20;
  line.light_fraction = 0x30;
  line.light_row = kLightRows;
  line.fog_fraction = 0x40;
  line.fog_row = kFogRows;
  // The starts and steps all differ, so a fraction stored in the wrong place shows. They are also
  // too small to carry within 200 pixels, which keeps the texel and both rows free of extra steps.
  triangle.steps.u_fraction = 1;
  triangle.steps.v_fraction = 2;
  triangle.steps.light_fraction = 3;
  triangle.steps.fog_fraction = 4;
  set_up(triangle, 8);
  for (std::uint32_t column = 0; column < 200; ++column) wr8(window_at(1, column), 0);
  g_poll_flag.store(1);
  // Called directly, so that no poll comes before the routine's own.
  game_call<GameFn::span_group8_kind4>();

  ASSERT_EQ(g_at_poll.polls, 1);
  EXPECT_EQ(g_at_poll.window, (Bytes{0x81, 0, 0, 0, 0, 0, 0, 0}))
      << "the first pixel drawn, the others not yet";
  // Each value is its start plus one step, so the fractions are stored after the first pixel's
  // step and before the poll.
  EXPECT_EQ(g_at_poll.u_fraction, 0x11u);
  EXPECT_EQ(g_at_poll.v_fraction, 0x22u);
  EXPECT_EQ(g_at_poll.light_fraction, 0x33u);
  EXPECT_EQ(g_at_poll.fog_fraction, 0x44u);
  // Texel 200 is 0xC8 and has bit 7 already, so the fog row leaves it as it is. With the totals of
  // 200 steps below, it shows that the poll neither lost nor repeated a pixel.
  EXPECT_EQ(rd8(window_at(1, 199)), 0x80 | 200);
  EXPECT_EQ(SpanState::u_accumulator.get(), 0x10u + 200);
  EXPECT_EQ(SpanState::fog_accumulator.get(), 0x40u + 4 * 200);
}

}  // namespace
