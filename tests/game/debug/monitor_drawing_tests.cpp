/*
 * Sets up window records by hand, calls one drawing routine at a time and compares the text screen
 * cell by cell, both characters and attributes. Scroll percents are the lasting input: the scroll
 * state turns them into column and row offsets and thumb places, which the entry, console and bar
 * drawing then use. Dragging goes the other way, from a mouse place back to a percent. The
 * routines share the drawing attribute byte, which the tests set beforehand where it matters and
 * expect to find unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "tests/game/debug/monitor_test.h"

namespace {

class MonitorDrawing : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_state();
  }
  // `count` entries "e<i>" with the value "v", one a row.
  void add_rows(std::uint32_t window, int count) {
    // Entry i lies on window row i + 1, since row 0 is the top frame line. Label, blank and value
    // together read "e0 v".
    for (int i = 0; i < count; ++i) add_entry(window, 1, 1 + i, "e" + std::to_string(i), "v");
  }
};

// A column and row pair, used for scroll offsets and for thumb places alike.
struct Offsets {
  std::int32_t column, row;
};

}  // namespace

TEST_F(MonitorDrawing, AWindowDrawnWholeHasItsFrameBlankInsideAndNoScrollBars) {
  const std::uint32_t window = open_window(10, 5, 20, 6);
  MonitorWindow(window).kind().set(MonitorWindowKind::whole);
  // Height 6 leaves rows 1 to 5 inside the frame. The sixth entry would fall on the bottom line
  // and the seventh on screen row 12, yet a window of this kind gets no bars for them.
  add_rows(window, 7);
  for (const std::uint32_t active : {0u, 1u}) {
    SCOPED_TRACE(active);
    // Filling before each drawing keeps cells of the inactive pass from satisfying the active one,
    // and attribute 0 differs from both expected attributes.
    fill_screen('.', 0);
    game_call<GameFn::debug_monitor_draw_window>(window, active);
    const std::uint8_t attribute = active != 0 ? kReverseVideo : kNormalVideo;
    // Reading starts one column left of the frame and ends one right of it, so the outer dots
    // prove that nothing is drawn outside. The letters a, c, b and d stand for the top left, top
    // right, bottom left and bottom right corners.
    EXPECT_EQ(screen_text(9, 5, 23), ".a" + std::string(19, '=') + "c.");
    EXPECT_EQ(screen_text(9, 6, 23), ".!e0 v" + std::string(15, ' ') + "!.");
    for (std::int32_t row = 7; row <= 10; ++row)
      EXPECT_EQ(screen_text(9, row, 3) + screen_text(29, row, 3), ".!e !.") << "row " << row;
    EXPECT_EQ(screen_text(9, 11, 23), ".b" + std::string(19, '=') + "d.");
    EXPECT_EQ(screen_text(9, 12, 23), std::string(23, '.')) << "the seventh entry lies outside";
    EXPECT_EQ(attribute_at(10, 5), attribute);
    EXPECT_EQ(attribute_at(29, 10), attribute);
    EXPECT_EQ(attribute_at(30, 11), attribute);
  }
}

TEST_F(MonitorDrawing, BarsAreNeededWhereTheContentExceedsTheWindowAndFollowTheirPercents) {
  struct Case {
    const char* what;
    MonitorWindowKind kind;
    int rows;
    std::string wide_text;  // the value of one more entry, when not empty
    std::int32_t w, h, horizontal_percent, vertical_percent;
    // A bit set: 1 for the horizontal bar, 2 for the vertical one, 3 for both.
    std::uint32_t bars;
    // An offset is the percent of the overhang, cut to a whole number. Thirty entries end before
    // row 31, so height 10 leaves 21 to scroll and 33 percent gives trunc(6.93) = 6. Thumbs apply
    // the same percent to h - 4 rows or w - 5 columns: 0.33 x 6 gives 1, and 0.5 x 25 gives 12.
    Offsets offsets, thumbs;
    // The percent left in the record afterwards: it is kept where the bar is needed and reset to 0
    // where it is not, as 40 becomes 0 for five entries in height 6.
    std::int32_t kept_horizontal, kept_vertical;
  };
  // Entries lie one a row from row 1 on: height 6 holds rows 1 to 5 inside
  // its frame.
  const Case cases[] = {
      {"5 entries in height 6", MonitorWindowKind::entries, 5, "", 30, 6, 40, 40, 0,
       {0, 0}, {0, 0}, 0, 0},
      {"6 entries in height 6, the last on the frame line", MonitorWindowKind::entries, 6, "", 30,
       6, 0, 100, 2, {0, 1}, {0, 2}, 0, 100},
      {"30 entries in height 10 at 100 percent", MonitorWindowKind::entries, 30, "", 30, 10, 0,
       100, 2, {0, 21}, {0, 6}, 0, 100},
      {"30 entries in height 10 at 33 percent", MonitorWindowKind::entries, 30, "", 30, 10, 0, 33,
       2, {0, 6}, {0, 1}, 0, 33},
      {"a value from column 0 wider than the window", MonitorWindowKind::entries, 1,
       std::string(30, 'w'), 30, 10, 50, 0, 1, {2, 0}, {12, 0}, 50, 0},
      {"a value reaching the right frame line", MonitorWindowKind::entries, 1,
       std::string(26, 'w'), 30, 10, 50, 0, 1, {0, 0}, {12, 0}, 50, 0},
      {"a value ending left of it", MonitorWindowKind::entries, 1, std::string(25, 'w'), 30, 10,
       50, 0, 0, {0, 0}, {0, 0}, 0, 0},
      {"content wider than the screen counts as 80", MonitorWindowKind::entries, 1,
       std::string(200, 'w'), 30, 10, 100, 0, 1, {50, 0}, {25, 0}, 100, 0},
      {"the console page inside the frame line in height 10", MonitorWindowKind::console, 0, "",
       76, 10, 100, 50, 3, {5, 8}, {71, 3}, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t address = open_window(0, 1, c.w, c.h);
    const MonitorWindow window(address);
    window.kind().set(c.kind);
    add_rows(address, c.rows);
    // The label and its blank take five cells before the value. In width 30, 25 characters
    // therefore end at column 29, the last one inside, and 26 reach the frame line at column 30.
    if (!c.wide_text.empty()) add_entry(address, 0, 0, "wide", c.wide_text.c_str());
    window.horizontal_percent().set(c.horizontal_percent);
    window.vertical_percent().set(c.vertical_percent);
    // Leftover offsets of 9 show that the call writes both of them, also when the content fits and
    // they must become 0.
    window.column_offset().set(9);
    window.row_offset().set(9);
    // This call returns the bars and also stores offsets, thumbs and percents in the record, so
    // the checks below depend on it having run.
    EXPECT_EQ(game_call<GameFn::debug_monitor_scroll_state>(address), c.bars);
    EXPECT_EQ(window.column_offset().get(), c.offsets.column);
    EXPECT_EQ(window.row_offset().get(), c.offsets.row);
    EXPECT_EQ(window.horizontal_thumb().get(), c.thumbs.column);
    EXPECT_EQ(window.vertical_thumb().get(), c.thumbs.row);
    EXPECT_EQ(window.horizontal_percent().get(), c.kept_horizontal);
    EXPECT_EQ(window.vertical_percent().get(), c.kept_vertical);
  }
}

TEST_F(MonitorDrawing, ScrollBarsRunOnTheRightAndBottomFrameLinesWithArrowsAndThumb) {
  const std::uint32_t address = open_window(10, 5, 20, 10);
  // Content of 45 columns in width 20 and of 20 rows in height 10 makes both bars necessary.
  add_entry(address, 0, 0, "wide", std::string(40, 'w').c_str());
  add_rows(address, 20);
  const MonitorWindow window(address);
  window.vertical_percent().set(50);
  window.horizontal_percent().set(100);
  fill_screen('.', 0);
  wr8(kMonitorDrawingAttribute, 0x0F);
  // The vertical bar fills rows 6 to 14, right up to the corners. The horizontal one ends at
  // column 28, two cells before the corner at 30, which is why its thumb has 15 cells to move over
  // and the vertical one 6.
  game_call<GameFn::debug_monitor_draw_scroll_bars>(address);

  // The string runs from corner to corner; both ends stay '.', as the bars leave the corners
  // alone.
  std::string right_column;
  for (std::int32_t row = 5; row <= 15; ++row) right_column += static_cast<char>(char_at(30, row));
  // Thumb at row 5 + 2 + trunc(0.5 x 6).
  EXPECT_EQ(right_column, ".A:::T:::V.");
  // Thumb at column 10 + 2 + trunc(1.0 x 15).
  EXPECT_EQ(screen_text(9, 15, 23), "..<:::::::::::::::T>...");
  EXPECT_EQ(attribute_at(30, 6), kReverseVideo);
  EXPECT_EQ(attribute_at(11, 15), kReverseVideo);
  EXPECT_EQ(rd8(kMonitorDrawingAttribute), 0x0F) << "the drawing attribute is put back";
}

TEST_F(MonitorDrawing, EntriesShowLabelBlankAndValueScrolledByTheOffsetsAndCutAtTheFrame) {
  struct Case {
    const char* what;
    Offsets offsets;
    std::int32_t column, row;
    std::string label;
    const char* value;
    std::string shown;  // columns 10 to 35 of the entry's row
    // For an entry that must not appear, this is the row it would land on if it were drawn: window
    // row 5 plus entry row 2 minus offset 3 gives 4.
    std::int32_t shown_row;
  };
  // The window's frame runs over columns 10 to 30 and rows 5 to 11.
  const std::string long_value(20, 'v');
  const Case cases[] = {
      {"label from the first column, a blank, the value", {0, 0}, 1, 1, "Label", "value",
       ".Label value..............", 6},
      {"scrolled by two columns", {2, 0}, 1, 1, "Label", "value", ".abe value................",
       6},
      {"scrolled past the label", {8, 0}, 1, 1, "Label", "value", ".alue.....................",
       6},
      {"without a label the value starts at the entry's column", {0, 0}, 3, 2, "", "value",
       "...value..................", 7},
      {"without a value only the label and its blank", {0, 0}, 1, 1, "Label", nullptr,
       ".Label ...................", 6},
      {"scrolled by a row", {0, 1}, 1, 2, "Label", "value", ".Label value..............", 6},
      {"a value cut at the right frame line", {0, 0}, 15, 1, "ab", long_value.c_str(),
       "...............ab vv......", 6},
      {"a label cut there, its blank on the frame line", {0, 0}, 18, 1, "abcdef", "value",
       "..................ab .....", 6},
      {"an entry at the window's width is not drawn", {0, 0}, 20, 1, "Label", "value",
       "..........................", 6},
      {"an entry above the scrolled view is not drawn", {0, 3}, 1, 2, "Label", "value",
       "..........................", 4},
      {"an entry scrolled onto the top frame line is not drawn", {0, 2}, 1, 2, "Label", "value",
       "..........................", 5},
      {"an entry on the last row inside the frame", {0, 0}, 1, 5, "Label", "value",
       ".Label value..............", 10},
      {"an entry at the window's height is not drawn", {0, 0}, 1, 6, "Label", "value",
       "..........................", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t address = open_window(10, 5, 20, 6);
    const MonitorWindow window(address);
    window.column_offset().set(c.offsets.column);
    window.row_offset().set(c.offsets.row);
    const std::uint32_t entry = add_entry(address, c.column, c.row, c.label, c.value);
    fill_screen('.', 0);
    // The last argument 0 makes the drawing take the offsets set above as they stand, without
    // working them out from the percents.
    game_call<GameFn::debug_monitor_draw_entries>(address, 0u);
    EXPECT_EQ(screen_text(10, c.shown_row, 26), c.shown);
    // The screen is wiped again so that the entry drawn alone cannot pass on cells left by the
    // drawing of the whole list.
    fill_screen('.', 0);
    game_call<GameFn::debug_monitor_draw_entry>(address, entry, 0u);
    EXPECT_EQ(screen_text(10, c.shown_row, 26), c.shown) << "alone";
  }
}

TEST_F(MonitorDrawing, TheConsoleViewShowsThePageScrolledByTheOffsetsInTheDrawingAttribute) {
  const std::uint32_t page = guest_buffer(kTextPageBytes);
  for (std::uint32_t row = 0; row < kTextRows; ++row)
    for (std::uint32_t column = 0; column < kTextColumns; ++column) {
      // A page row has 80 cells of two bytes, character then attribute. Filling row r with the
      // letter 'A' + r lets a screen cell tell which page row it came from.
      wr8(page + row * 160 + column * 2, static_cast<std::uint8_t>('A' + row));
      wr8(page + row * 160 + column * 2 + 1, 0x0F);
    }
  // Written as plain bytes, the ten digits cover five cells of page row 4: '0' is a character, '1'
  // its attribute, and so on. The closing nul becomes the character of the sixth cell.
  poke_text(page + 160 * 4, "0123456789");
  // The override makes the view read this prepared page.
  wr32(kDebugPageOverride, page);
  // The frame runs over columns 3 to 79 and rows 2 to 23, so the inside starts at (4, 3) and ends
  // at (78, 22). Unscrolled, page row 4 appears on screen row 7 and page row 19, the 'T' row, on
  // row 22.
  const std::uint32_t address = open_window(3, 2, 76, 21);
  const MonitorWindow window(address);
  window.kind().set(MonitorWindowKind::console);
  window.vertical_percent().set(90);

  fill_screen('.', 0);
  // The page's own attributes are 0x0F, so finding 0x0E on the screen proves that the view uses
  // the drawing attribute.
  wr8(kMonitorDrawingAttribute, 0x0E);
  // With 0 the percent of 90 is not applied yet and the page shows from its first row.
  game_call<GameFn::debug_monitor_draw_console_view>(address, 0u);
  EXPECT_EQ(screen_text(2, 3, 12), "..AAAAAAAAAA") << "page row 0 from column 0 on";
  // The text's bytes fill characters and attributes alike.
  const std::string digits = std::string("..02468") + '\0' + "EEEE";
  EXPECT_EQ(screen_text(2, 7, 12), digits);
  EXPECT_EQ(screen_text(2, 22, 4), "..TT") << "the last row inside the frame";
  EXPECT_EQ(char_at(78, 3), 'A');
  EXPECT_EQ(char_at(79, 3), '.') << "the frame column is left alone";
  EXPECT_EQ(char_at(4, 23), '.');
  EXPECT_EQ(attribute_at(10, 10), 0x0E);

  // With 1 the percents count and the bars are drawn: five rows hang over, and 90 percent of them
  // is trunc(4.5) = 4, which brings the digits' row to the top.
  game_call<GameFn::debug_monitor_draw_console_view>(address, 1u);
  EXPECT_EQ(screen_text(2, 3, 12), digits) << "scrolled to 90 percent: 4 rows";
  EXPECT_EQ(char_at(79, 3), 'A') << "the vertical bar's top arrow";
  EXPECT_EQ(rd8(kMonitorDrawingAttribute), 0x0E);
}

// Every kind with bars counts its content from the frame lines: the bars
// show once the content passes the inside of the frame, and their two ends
// show its first cell on the first row and column inside the frame and its
// last cell on the last ones. For the console the content is its page, whose
// first cell starts the first text printed; for the others, their entries.
TEST_F(MonitorDrawing, EveryKindWithBarsReachesItsFirstAndLastCellsAtTheBarsEnds) {
  struct Case {
    const char* what;
    MonitorWindowKind kind;
    std::int32_t x, y, w, h;
  };
  const Case cases[] = {
      {"the console's page", MonitorWindowKind::console, 3, 2, 76, 21},
      // The cell after the last entry's is the frame's own: one more column
      // and row than fit inside.
      {"entries one past the inside", MonitorWindowKind::entries, 10, 5, 20, 4},
  };
  const std::uint32_t page = guest_buffer(kTextPageBytes);
  wr8(page, 'F');
  // The character byte of the page's last cell: the last row's start plus two bytes for each
  // column before it.
  wr8(page + (kTextRows - 1) * 160 + (kTextColumns - 1) * 2, 'L');
  wr32(kDebugPageOverride, page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t address = open_window(c.x, c.y, c.w, c.h);
    const MonitorWindow window(address);
    window.kind().set(c.kind);
    if (c.kind == MonitorWindowKind::entries) {
      add_entry(address, 1, 1, "", "F");
      // Placed on the frame lines themselves, this entry is hidden until the view scrolls by one.
      // At 100 percent it moves from screen column 30 to 29 and from row 9 to 8.
      add_entry(address, c.w, c.h, "", "L");
    }
    struct End {
      std::int32_t percent;
      std::int32_t column, row;  // the screen cell inside the frame
      char shown;
    };
    // For the console window at (3, 2) the two ends are the cells (4, 3) and (78, 22).
    const End ends[] = {{0, c.x + 1, c.y + 1, 'F'}, {100, c.x + c.w - 1, c.y + c.h - 1, 'L'}};
    for (const End& e : ends) {
      SCOPED_TRACE(e.percent);
      window.horizontal_percent().set(e.percent);
      window.vertical_percent().set(e.percent);
      fill_screen('.', 0);
      game_call<GameFn::monitor_window_draw_frame>(address, 1u);
      EXPECT_EQ(char_at(e.column, e.row), e.shown);
      EXPECT_EQ(char_at(c.x + c.w, c.y + 1), kGlyphUpArrow) << "the vertical bar";
      EXPECT_EQ(char_at(c.x + 1, c.y + c.h), kGlyphLeftArrow) << "the horizontal bar";
    }
  }
}

TEST_F(MonitorDrawing, FlashingAnEntryShowsItInNormalVideoUntilTheButtonIsLetGo) {
  const std::uint32_t address = open_window(10, 5, 20, 6);
  add_entry(address, 1, 1, "one", "1");
  const std::uint32_t chosen = add_entry(address, 1, 2, "two", "2");
  fill_screen('.', 0);
  // Two reads with the button down and one with it up: the call has to go on reading until the
  // release, which leaves no step over.
  script_mouse({mouse_on(0, 20, 1, 1), mouse_on(0, 20, 1, 1), mouse_on(0, 20, 0, 0)});
  game_call<GameFn::debug_monitor_flash_entry>(address, chosen);
  EXPECT_EQ(mouse_steps_left(), 0u);
  EXPECT_EQ(screen_text(11, 6, 5), "one 1");
  EXPECT_EQ(screen_text(11, 7, 5), "two 2");
  // The five cells of both texts are compared: the other entry stays in reverse video while the
  // chosen one stands out in normal video.
  for (std::int32_t column = 11; column < 16; ++column) {
    EXPECT_EQ(attribute_at(column, 6), kReverseVideo);
    EXPECT_EQ(attribute_at(column, 7), kNormalVideo);
  }
}

TEST_F(MonitorDrawing, DraggingABarSetsItsPercentFromTheMousePlaceAlongTheTrack) {
  struct Case {
    const char* what;
    // 1 is the horizontal bar and 2 the vertical one, the same values the scroll state returns.
    std::uint32_t bar;
    std::int32_t start_horizontal;
    std::vector<MouseStep> drag;
    std::int32_t horizontal_percent, vertical_percent;
    // Redraws follow changes of the percent, not mouse reads: column 15 is 3 of 16 steps along the
    // track, trunc(18.75) = 18, which equals the start value and draws nothing.
    std::size_t redraws;
  };
  // The window spans columns 10 to 30 and rows 5 to 15: the horizontal
  // track runs from column 12 to 28, the vertical one from row 7 to 13.
  const Case cases[] = {
      {"above the vertical track", 2, 20, {mouse_on(0, 3, 1, 1)}, 20, 0, 1},
      {"below it", 2, 20, {mouse_on(0, 14, 1, 1)}, 20, 100, 1},
      {"half way, then along the row", 2, 20, {mouse_on(0, 10, 1, 1), mouse_on(40, 10, 1, 1)}, 20,
       50, 1},
      {"along the horizontal track to its end", 1, 20,
       {mouse_on(16, 0, 1, 1), mouse_on(28, 0, 1, 1)}, 100, 30, 2},
      {"past the screen's right edge", 1, 20, {{900, 0, 1, 1}}, 100, 30, 1},
      {"no change, no redraw", 1, 18, {mouse_on(15, 0, 1, 1)}, 18, 30, 0},
  };
  // Bar drawing and window activation are replaced by recorders, so their calls can be counted
  // apart from the screen.
  neighbours_.fake(GameFn::debug_monitor_draw_scroll_bars, 1);
  neighbours_.fake(GameFn::monitor_window_activate, 1);
  const std::uint32_t address = open_window(10, 5, 20, 10);
  const MonitorWindow window(address);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.horizontal_percent().set(c.start_horizontal);
    window.vertical_percent().set(30);
    // The recorder gathers calls across cases, so it is emptied before each drag.
    neighbours_.clear();
    std::vector<MouseStep> steps = c.drag;
    // The release ends the drag and its place must not count: at column 0 it would otherwise pull
    // a horizontal percent of 100 back to 0.
    steps.push_back(mouse_on(0, 0, 0, 0));
    script_mouse(steps);
    std::size_t waiting_polls = 0;
    watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
    game_call<GameFn::debug_monitor_drag_scroll>(address, c.bar);
    watch_waiting_polls(nullptr);
    // A held button must not keep a core busy: every pass of the drag ends
    // with the waiting poll, which sleeps while nothing new comes.
    EXPECT_EQ(waiting_polls, c.drag.size());
    EXPECT_EQ(window.horizontal_percent().get(), c.horizontal_percent);
    EXPECT_EQ(window.vertical_percent().get(), c.vertical_percent);
    EXPECT_EQ(neighbours_.calls_of(GameFn::debug_monitor_draw_scroll_bars).size(), c.redraws);
    // The window is activated once per drag, whether or not the percent changed.
    EXPECT_EQ(neighbours_.calls_of(GameFn::monitor_window_activate),
              (std::vector<RecordedCall>{{GameFn::monitor_window_activate, {address}}}));
    EXPECT_EQ(mouse_steps_left(), 0u);
  }
}
