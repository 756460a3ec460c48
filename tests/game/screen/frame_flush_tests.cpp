/*
 * Checks how changed parts of the frame travel to the screen: marks widen a span of columns per
 * row, and the flush copies the spans out and empties them. Fakes replace the copy, redraw, cursor
 * and bank slots and write down what they are called with, so a test can compare the order of
 * calls as well as the memory left behind. The spans, the cursor state and the flags are guest
 * memory that outlives a single call, which is why the tables of cases poke them anew before each
 * case.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/cursor_fakes.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kPitch = VideoFixture::kWidth;

// Joins the values with single spaces, so 10, 4, 4 gives "10 4 4" and an empty list gives an empty
// string.
std::string words(std::initializer_list<std::uint32_t> values) {
  std::string text;
  for (const std::uint32_t value : values)
    text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

// The copy slot: logs "copy <row> <x> <bytes>" and checks what a copy sees.
void record_copy() {
  // The flag has to be up while a copy runs; the test sees it back at 0 after the flush.
  EXPECT_EQ(rd32(kVideoBusy), 1u);
  // The source must agree with the row and column passed beside it: row 10 from column 4 lies 10 *
  // 640 + 4 = 6404 bytes into the frame.
  EXPECT_EQ(g_cpu.esi, kVideoFrame + g_cpu.ebx * kPitch + g_cpu.eax)
      << "source of row " << g_cpu.ebx;
  screen_log().push_back("copy " + words({g_cpu.ebx, g_cpu.eax, g_cpu.ecx}));
  // A flush that kept its own state in one of these registers across the call would go wrong on
  // the next row. The row in ebx is left alone.
  g_cpu.eax = g_cpu.ecx = g_cpu.edx = g_cpu.esi = g_cpu.edi = 0x66666666;  // as a slot may
}

// The cursor redraw: logs "redraw <row> <first column> <columns>".
void record_redraw() {
  screen_log().push_back("redraw " + words({g_cpu.ebx, g_cpu.ebp, g_cpu.edx}));
}

// The columns of a row that wait to be copied, from low up to but not including end. A row whose
// low is not below its end has nothing to copy.
struct Span {
  std::uint32_t row;
  std::int32_t low;
  std::int32_t end;
  friend bool operator==(const Span&, const Span&) = default;
};

std::ostream& operator<<(std::ostream& out, const Span& span) {
  return out << "row " << span.row << ": " << span.low << " to " << span.end;
}

// The two bounds sit in parallel tables with one 4-byte entry per row. They are read as signed
// values, so a bound below 0 would show as such.
Span span_of(std::uint32_t row) {
  return {row, rds32(kDirtyLow + 4 * row), rds32(kDirtyEnd + 4 * row)};
}

void poke_span(const Span& span) {
  wr32(kDirtyLow + 4 * span.row, static_cast<std::uint32_t>(span.low));
  wr32(kDirtyEnd + 4 * span.row, static_cast<std::uint32_t>(span.end));
}

// Both corners belong to the rectangle: 5, 10, 5, 10 marks one pixel.
void mark(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  game_call<GameFn::mark_rect_dirty>(x1, y1, x2, y2);
}

// The visible cursor rectangle of the cases that have one: columns 100 to
// 115 of rows 20 to 29.
void poke_drawn_cursor() {
  wr32(kCursorDrawn, 1);
  wr32(kCursorLeft, 100);
  wr32(kCursorTop, 20);
  wr32(kCursorVisibleWidth, 16);
  wr32(kCursorVisibleHeight, 10);
}

class FrameFlush : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(VideoFixture::start());
    // Cleared after the start, so that the log holds just what the test itself causes.
    screen_log().clear();
  }

  void fake_copy_and_redraw() {
    fakes_.install(GameFn::vesa_copy_span, &game_function<&record_copy>);
    fakes_.install(GameFn::redraw_cursor_over_span, &game_function<&record_redraw>);
  }

  VideoFixture video_;
  GameFunctionFakes fakes_;
};

// The log of a flush after the whole frame was marked: one copy of 640 bytes per row, from the top
// down.
std::vector<std::string> whole_rows() {
  std::vector<std::string> copies;
  for (std::uint32_t row = 0; row < 480; ++row) copies.push_back("copy " + words({row, 0, 640}));
  return copies;
}

TEST_F(FrameFlush, MarksJoinIntoOneWordAlignedSpanPerRowAndTheFlushCopiesAndEmptiesIt) {
  fake_copy_and_redraw();
  struct Case {
    const char* what;
    std::vector<std::array<std::int32_t, 4>> marks;
    std::vector<Span> poked;
    std::uint32_t fade_state;
    bool cursor_drawn;
    std::vector<Span> marked;  // before the flush
    std::vector<std::string> log;
    std::vector<Span> flushed;  // after it
  };
  // The low bound of an emptied row lies above any column and its end is 0, so taking the smaller
  // low and the larger end gives the first mark's own span.
  constexpr std::int32_t kEmpty = 0xFFFF;
  // Bounds round out to multiples of 4. Columns 10 to 20 become 8 to 24 and columns 100 to 102
  // become 100 to 104, which join to 8 to 104, a copy of 96 bytes that includes the gap. In the
  // cursor case, columns 90 to 107 become 88 to 108 and cover cursor columns 0 to 7, hence "redraw
  // 24 0 8". Row 23 ends at 100, where the cursor begins, so it is copied without a redraw, as are
  // rows 19 and 30 above and below the cursor.
  const Case cases[] = {
      {"a pixel rounds out to its word", {{5, 10, 5, 10}}, {}, 0, false, {{10, 4, 8}},
       {"copy 10 4 4"}, {{10, kEmpty, 0}, {9, kEmpty, 0}, {11, kEmpty, 0}}},
      {"the whole frame", {{0, 0, 639, 479}}, {}, 0, false, {{0, 0, 640}, {479, 0, 640}},
       whole_rows(), {{0, kEmpty, 0}, {479, kEmpty, 0}}},
      {"two marks on a row join into one span", {{10, 3, 20, 3}, {100, 3, 102, 3}}, {}, 0, false,
       {{3, 8, 104}}, {"copy 3 8 96"}, {{3, kEmpty, 0}}},
      {"a mark left of the frame starts at column 0", {{-3, 5, 2, 5}}, {}, 0, false, {{5, 0, 4}},
       {"copy 5 0 4"}, {{5, kEmpty, 0}}},
      {"rows that are empty keep what they hold", {}, {{7, 100, 50}, {8, 12, 12}}, 0, false,
       {}, {}, {{7, 100, 50}, {8, 12, 12}}},
      {"a palette fade copies nothing and keeps every span", {{0, 0, 15, 1}}, {}, 1, false,
       {{0, 0, 16}, {1, 0, 16}}, {}, {{0, 0, 16}, {1, 0, 16}}},
      {"rows from the height on are never flushed", {}, {{480, 0, 640}, {1023, 8, 16}}, 0,
       false, {}, {}, {{480, 0, 640}, {1023, 8, 16}}},
      {"spans over the cursor redraw the columns they covered",
       {{0, 20, 639, 20},
        {104, 21, 107, 21},
        {200, 22, 203, 22},
        {96, 23, 99, 23},
        {90, 24, 107, 24},
        {112, 25, 130, 25},
        {0, 19, 639, 19},
        {0, 30, 639, 30}},
       {}, 0, true, {},
       {"copy 19 0 640", "copy 20 0 640", "redraw 20 0 16", "copy 21 104 4", "redraw 21 4 4",
        "copy 22 200 4", "copy 23 96 4", "copy 24 88 20", "redraw 24 0 8", "copy 25 112 20",
        "redraw 25 12 4", "copy 30 0 640"},
       {{20, kEmpty, 0}, {25, kEmpty, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again empties the spans. Without it the rows that the palette fade case keeps would
    // be copied in the next case, which expects an empty log.
    ASSERT_TRUE(VideoFixture::start());
    screen_log().clear();
    wr32(kPaletteFadeState, c.fade_state);
    wr32(kCursorDrawn, 0);
    if (c.cursor_drawn) poke_drawn_cursor();
    wr32(kCursorMovePending, 1);  // a move left over from before: the flush drops it
    for (const Span& span : c.poked) poke_span(span);
    for (const auto& [x1, y1, x2, y2] : c.marks) mark(x1, y1, x2, y2);
    // The spans are read before the flush, because the flush empties the rows it copies.
    for (const Span& span : c.marked) EXPECT_EQ(span_of(span.row), span);

    game_call<GameFn::flush_dirty_rows>();
    EXPECT_EQ(screen_log(), c.log);
    for (const Span& span : c.flushed) EXPECT_EQ(span_of(span.row), span);
    EXPECT_EQ(rd32(kVideoBusy), 0u);
    EXPECT_EQ(rd32(kCursorMovePending), 0u);
  }
}

// Marks that leave the frame are clipped to it: only entries of rows 0 to
// 479 change, their spans stay inside the row, and the flags before the
// tables, the entries from the height on and the cursor's saved background
// after them keep what they held.
TEST_F(FrameFlush, MarksOutsideTheFrameWriteNothingOutsideTheRowsOfTheFrame) {
  constexpr std::uint32_t kFlagsStart = 0x551354;
  constexpr std::uint32_t kFlagsEnd = 0x551380;
  constexpr std::uint32_t kSavedBackgroundBytes = 64;
  // Neighbouring addresses get different bytes, and since 37 is odd the pattern repeats only after
  // 256 addresses. A constant written over a guarded range, or a copy shifted by a few bytes,
  // therefore shows.
  const auto pattern = [](std::uint32_t address) {
    return static_cast<std::uint8_t>(address * 37 + 11);
  };
  std::vector<std::uint32_t> guarded;
  for (std::uint32_t a = kFlagsStart; a < kFlagsEnd; ++a) guarded.push_back(a);
  // Entries 480 to 1023 of both tables, 544 * 4 = 2176 bytes in each, belong to rows below the
  // frame.
  for (const std::uint32_t table : {kDirtyLow, kDirtyEnd})
    for (std::uint32_t a = table + 4 * 480; a < table + 4 * 1024; ++a) guarded.push_back(a);
  for (std::uint32_t a = kCursorSavedBackground; a < kCursorSavedBackground + kSavedBackgroundBytes;
       ++a)
    guarded.push_back(a);
  for (const std::uint32_t a : guarded) wr8(a, pattern(a));

  mark(-1000, -1000, 5000, 5000);
  // The extreme corners test that the bounds are clipped before they are rounded: rounding INT_MAX
  // up to a multiple of 4 does not fit in 32 signed bits.
  mark(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  mark(-50, -8, -1, -1);
  mark(640, 10, 900, 20);
  mark(10, 470, 20, 2000);
  // This mark and the next have their corners reversed, one in columns and one in rows.
  mark(20, 5, 10, 5);
  mark(5, 20, 5, 10);
  // The row is used as a table index, so -1 and -4 would reach in front of the tables, while 480
  // and 1023 would reach guarded entries.
  for (const std::int32_t row : {-1, -4, 480, 1023, 1024, INT_MIN})
    game_call<GameFn::mark_row_dirty>(row, -20, 2000);

  for (const std::uint32_t a : guarded) ASSERT_EQ(rd8(a), pattern(a)) << std::hex << a;
  for (std::uint32_t row = 0; row < 480; ++row) {
    SCOPED_TRACE(row);
    // The first mark already covers the whole frame, so the later ones must leave each row at its
    // full width.
    EXPECT_EQ(span_of(row), (Span{row, 0, 640}));
  }
}

TEST_F(FrameFlush, MarkingARowWidensItsSpanToWholeWords) {
  game_call<GameFn::mark_row_dirty>(7, 9, 9);
  EXPECT_EQ(span_of(7), (Span{7, 8, 12}));
  game_call<GameFn::mark_row_dirty>(7, 30, 2);  // reversed: nothing
  game_call<GameFn::mark_row_dirty>(7, 0, 1);
  // Columns 0 to 1 round out to 0 to 4 and join with 8 to 12. A row has a single span, so columns
  // 4 to 7 are included although nothing marked them.
  EXPECT_EQ(span_of(7), (Span{7, 0, 12}));
  EXPECT_EQ(span_of(6), (Span{6, 0xFFFF, 0}));
}

// The cursor row slot gets the covered columns of the cursor row that the
// span crossed, with the bank forgotten meanwhile; the bank that was current
// is selected again afterwards.
struct CursorRowCall {
  GeneralRegisters registers;
  std::uint32_t bank;  // the current bank as the slot found it
};
// The slots are plain functions without access to the fixture, so they record into these vectors.
// The test empties them before use.
std::vector<CursorRowCall> g_cursor_rows;
std::vector<std::uint32_t> g_selected_banks;

// The registers are taken as the slot finds them, together with the bank, since both may have
// changed again by the time the test looks.
void record_cursor_row() { g_cursor_rows.push_back({general_registers(), rd32(kCurrentBank)}); }
void record_selected_bank() { g_selected_banks.push_back(g_cpu.edx); }

TEST_F(FrameFlush, RedrawOverASpanSavesAndDrawsTheCoveredColumnsOfThatCursorRow) {
  g_cursor_rows.clear();
  g_selected_banks.clear();
  fakes_.install(GameFn::vesa_draw_cursor_row, &game_function<&record_cursor_row>);
  fakes_.install(GameFn::vesa_select_bank, &game_function<&record_selected_bank>);
  poke_drawn_cursor();
  constexpr std::uint32_t kShapeWidth = 24;
  constexpr std::uint32_t kFirstPixel = 0x00700010;
  wr32(kCursorShapeWidth, kShapeWidth);
  wr32(kCursorFirstPixel, kFirstPixel);
  wr32(kCurrentBank, 3);

  // The cursor covers rows 20 to 29, so 19 and 30 are the nearest rows outside it. The registers
  // are loaded anew for each row, because the call may change them.
  for (const std::uint32_t row : {19u, 30u, 23u}) {
    g_cpu.ebx = row;
    g_cpu.ebp = 4;
    g_cpu.edx = 5;
    game_call<GameFn::redraw_cursor_over_span>();
  }
  ASSERT_EQ(g_cursor_rows.size(), 1u);  // rows 19 and 30 lie outside the cursor
  const GeneralRegisters& in = g_cursor_rows[0].registers;
  // Covered column 4 of a cursor whose left edge is at 100.
  EXPECT_EQ(in.eax, 104u);
  EXPECT_EQ(in.ebx, 23u);
  EXPECT_EQ(in.ecx, 5u);
  // Row 23 is cursor row 3, so the saved pixels start at 3 * 24 + 4 = 76. The stride is the
  // shape's width of 24, not the visible width of 16.
  EXPECT_EQ(in.edi, kCursorSavedBackground + 3 * kShapeWidth + 4);
  // The shape takes two bytes per column, so the offset is 2 * 4 + 3 * 2 * 24 = 152.
  EXPECT_EQ(in.esi, kFirstPixel + 2 * 4 + 3 * 2 * kShapeWidth);
  EXPECT_EQ(g_cursor_rows[0].bank, kUnknownBank);
  // A single selection for three calls: the two rows outside the cursor leave the bank alone.
  EXPECT_EQ(g_selected_banks, std::vector<std::uint32_t>{3});
}

// Adds fakes for removing and drawing the cursor, which write to the same log as the copies, so a
// test sees how the two interleave.
class FrameFlushWithCursor : public FrameFlush {
 protected:
  void SetUp() override {
    FrameFlush::SetUp();
    cursor_.install();
  }
  CursorFakes cursor_;
};

TEST_F(FrameFlushWithCursor, APendingMoveIsFinishedOnceTheCursorIsRemovedAndDrawnOnlyWhenShown) {
  struct Case {
    const char* what;
    std::uint32_t pending, drawn, hide_count;
    std::vector<std::string> log;
    std::uint32_t x, y, pending_after;
  };
  const Case cases[] = {
      {"no move pending", 0, 1, 0, {}, 20, 30, 0},
      {"moved and drawn anew", 1, 1, 0, {"remove", "draw 50,60"}, 50, 60, 0},
      {"moved while hidden: not drawn", 1, 1, 2, {"remove"}, 50, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_log().clear();
    wr32(kCursorX, 20);
    wr32(kCursorY, 30);
    wr32(kLastEventX, 50);
    wr32(kLastEventY, 60);
    wr32(kCursorMovePending, c.pending);
    wr32(kCursorDrawn, c.drawn);
    wr32(kCursorHideCount, c.hide_count);
    game_call<GameFn::remove_cursor_if_move_pending>();
    // The removal has to come first, since finishing does nothing while the cursor counts as
    // drawn. The position then moves even when the hide count prevents the drawing.
    game_call<GameFn::finish_pending_cursor_move>();
    EXPECT_EQ(screen_log(), c.log);
    EXPECT_EQ(rd32(kCursorX), c.x);
    EXPECT_EQ(rd32(kCursorY), c.y);
    EXPECT_EQ(rd32(kCursorMovePending), c.pending_after);
  }

  // While the cursor is still drawn the move stays pending.
  wr32(kCursorMovePending, 1);
  wr32(kCursorDrawn, 1);
  game_call<GameFn::finish_pending_cursor_move>();
  EXPECT_EQ(rd32(kCursorMovePending), 1u);
  EXPECT_EQ(rd32(kCursorX), 50u);
}

// A movement that the poll delivers while the flush is on row 200 only marks
// the move pending; the flush removes the cursor and draws it at the new
// place on row 201, although that row has nothing to copy.
// The copy slot: logs "copy <row>" and moves the pointer while row 200 is
// copied.
void copy_and_move_on_row_200() {
  screen_log().push_back("copy " + std::to_string(g_cpu.ebx));
  // The pointer moves in units of an eighth of a cursor step: 400 / 8 = 50 and 240 / 8 = 30, the
  // place where the test expects the cursor.
  if (g_cpu.ebx == 200) CursorFakes::move_pointer(400, 240);
}

TEST_F(FrameFlushWithCursor, AMoveDeliveredDuringTheFlushIsCompletedOnTheNextRowEvenWhenItIsEmpty) {
  fakes_.install(GameFn::vesa_copy_span, &game_function<&copy_and_move_on_row_200>);
  // The two marks leave row 201 empty between them, the row on which the move has to be finished.
  mark(0, 0, 15, 200);
  mark(0, 202, 15, 203);

  game_call<GameFn::flush_dirty_rows>();
  // Rows 0 to 200 and 202 to 203 make 203 copies, and the removal and the drawing add 2. Asserting
  // the size also ensures that the last six entries exist.
  ASSERT_EQ(screen_log().size(), 203u + 2);
  const std::vector<std::string> tail(screen_log().end() - 6, screen_log().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"copy 199", "copy 200", "remove", "draw 50,30",
                                            "copy 202", "copy 203"}));
  EXPECT_EQ(rd32(kCursorX), 50u);
  EXPECT_EQ(rd32(kCursorY), 30u);
  EXPECT_EQ(rd32(kCursorMovePending), 0u);
}

}  // namespace
