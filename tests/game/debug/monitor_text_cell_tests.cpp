/*
 * Compares what the debug monitor writes to its text screen with the raw bytes of the text page,
 * first for the text, character and run writers and then for the mouse cursor, which shows itself
 * by changing a cell's attribute. A cell is two bytes, character then attribute, at `row * 160 +
 * column * 2`. The writer cases each start from a freshly filled screen, but the cursor tests
 * depend on call order: a tracking call takes the next scripted mouse step and also deals with the
 * cell covered before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using MonitorTextCells = MonitorTest;

// Addresses of the messages printed for a cell off the screen, one for each writer. Only the
// address is compared, not the wording.
constexpr std::uint32_t kTextOffScreen = 0x4F3051;
constexpr std::uint32_t kCharOffScreen = 0x4F3070;
constexpr std::uint32_t kRunOffScreen = 0x4F308F;
constexpr std::uint8_t kBlank = '.';
constexpr std::uint8_t kDrawing = 0x4D;

struct Cell {
  std::int32_t column, row;
  char c;
};

}  // namespace

TEST_F(MonitorTextCells, WritersFillCellsInTheDrawingAttributeAndReportEveryCellOffTheScreen) {
  const std::string ten = "0123456789";
  const std::string ninety(90, 'n');
  struct Case {
    const char* what;
    std::function<void()> write;
    std::vector<Cell> written;
    std::vector<std::uint32_t> reports;
  };
  const std::uint32_t ten_text = guest_text(ten);
  const std::uint32_t ninety_text = guest_text(ninety);
  const std::uint32_t two_text = guest_text("ab");
  std::vector<Cell> first_eighty;
  for (std::int32_t i = 0; i < 80; ++i) first_eighty.push_back({i % 80, 2 + i / 80, 'n'});
  // The edge cases lie on either side of the page's byte range: (79, 24) is at 24 * 160 + 79 * 2 =
  // 3998, the last cell, (0, 25) would be at 4000 and (-1, 0) at -2. The argument 0x141 shows as
  // 'A' because only its low byte, 0x41, reaches the cell.
  const Case cases[] = {
      {"a text past column 79 goes on at column 0 of the next row",
       [&] { game_call<GameFn::debug_monitor_put_text>(75, 3, ten_text); },
       {{75, 3, '0'}, {76, 3, '1'}, {77, 3, '2'}, {78, 3, '3'}, {79, 3, '4'},
        {0, 4, '5'}, {1, 4, '6'}, {2, 4, '7'}, {3, 4, '8'}, {4, 4, '9'}},
       {}},
      {"a text writes 80 characters at most",
       [&] { game_call<GameFn::debug_monitor_put_text>(0, 2, ninety_text); }, first_eighty, {}},
      {"a text at the last cell writes it and reports the next",
       [&] { game_call<GameFn::debug_monitor_put_text>(79, 24, two_text); },
       {{79, 24, 'a'}}, {kTextOffScreen}},
      {"a character at the last cell",
       [] { game_call<GameFn::debug_monitor_put_char>(79, 24, 0x141u); }, {{79, 24, 'A'}}, {}},
      {"a character one cell further",
       [] { game_call<GameFn::debug_monitor_put_char>(0, 25, std::uint32_t{'A'}); }, {},
       {kCharOffScreen}},
      {"a character left of the screen's start",
       [] { game_call<GameFn::debug_monitor_put_char>(-1, 0, std::uint32_t{'A'}); }, {},
       {kCharOffScreen}},
      {"a character on a negative row", [] {
         game_call<GameFn::debug_monitor_put_char>(5, -1, std::uint32_t{'A'});
       }, {}, {kCharOffScreen}},
      {"a run goes on past the cells it skips",
       [] { game_call<GameFn::debug_monitor_put_run>(-2, 0, std::uint32_t{'r'}, 4); },
       {{0, 0, 'r'}, {1, 0, 'r'}}, {kRunOffScreen, kRunOffScreen}},
      {"a run stops writing at the screen's end",
       [] { game_call<GameFn::debug_monitor_put_run>(78, 24, std::uint32_t{'r'}, 3); },
       {{78, 24, 'r'}, {79, 24, 'r'}}, {kRunOffScreen}},
      {"a run of 0 writes and reports nothing",
       [] { game_call<GameFn::debug_monitor_put_run>(3, 3, std::uint32_t{'r'}, 0); }, {}, {}},
      {"a negative run likewise",
       [] { game_call<GameFn::debug_monitor_put_run>(3, 3, std::uint32_t{'r'}, -5); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_screen(kBlank, 0);
    // Marker bytes on both sides of the page reveal a write just outside it: one at offset -2 or
    // 4000 would replace a 0xEE.
    poke_bytes(kMonochromeTextPage - 16, std::vector<std::uint8_t>(16, 0xEE));
    poke_bytes(kMonochromeTextPage + kTextPageBytes, std::vector<std::uint8_t>(16, 0xEE));
    wr8(kMonitorDrawingAttribute, kDrawing);
    g_service_fakes.prints.clear();

    c.write();

    std::vector<std::vector<std::uint32_t>> reports;
    // A report is a print whose single argument is the message address, and there is one per
    // refused cell, so the run from column -2 gives two.
    for (const std::uint32_t text : c.reports) reports.push_back({text});
    EXPECT_EQ(g_service_fakes.prints, reports);
    // Attributes start at 0, as the screen was filled. Comparing the whole page also catches a
    // write to a cell that is not listed.
    std::vector<std::uint8_t> expected(kTextPageBytes);
    for (std::uint32_t cell = 0; cell < kTextPageBytes; cell += 2) expected[cell] = kBlank;
    for (const Cell& cell : c.written) {
      const auto at = static_cast<std::size_t>(cell.row * 160 + cell.column * 2);
      expected[at] = static_cast<std::uint8_t>(cell.c);
      expected[at + 1] = kDrawing;
    }
    EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes), expected);
    EXPECT_EQ(peek_bytes(kMonochromeTextPage - 16, 16), std::vector<std::uint8_t>(16, 0xEE));
    EXPECT_EQ(peek_bytes(kMonochromeTextPage + kTextPageBytes, 16),
              std::vector<std::uint8_t>(16, 0xEE));
  }
}

TEST_F(MonitorTextCells, TheCursorChangesOnlyAttributesAndGivesBackWhatItCovered) {
  fill_screen('c', kNormalVideo);
  for (std::int32_t column = 10; column < 20; ++column)
    wr8(kMonochromeTextPage + 160 * 3 + 2 * static_cast<std::uint32_t>(column) + 1, kReverseVideo);
  const std::vector<std::uint8_t> characters_before = [] {
    std::vector<std::uint8_t> c;
    for (std::uint32_t cell = 0; cell < 2000; ++cell) c.push_back(rd8(kMonochromeTextPage + 2 * cell));
    return c;
  }();
  // One step for each tracking call below. Column 12 comes three times: on arrival, at rest, and
  // at rest after a redraw.
  script_mouse({mouse_on(5, 3, 0, 0), mouse_on(12, 3, 0, 0), mouse_on(12, 3, 0, 0),
                mouse_on(12, 3, 0, 0), mouse_on(30, 3, 0, 0)});

  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(attribute_at(5, 3), 0x78) << "onto normal video";
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(attribute_at(5, 3), kNormalVideo) << "the cell left is given back";
  EXPECT_EQ(attribute_at(12, 3), 0x79) << "onto reverse video";
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(attribute_at(12, 3), 0x79) << "resting on an unchanged cell changes nothing";

  wr8(kMonochromeTextPage + 160 * 3 + 2 * 12 + 1, kNormalVideo);  // a redraw under the cursor
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(attribute_at(12, 3), 0x78) << "the cursor is shown again, the other way";

  wr8(kMonochromeTextPage + 160 * 3 + 2 * 12 + 1, 0x0F);  // redrawn once more, then left
  // The cell no longer holds the attribute the cursor gave it, so giving back the remembered one
  // would undo the later drawing.
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(attribute_at(12, 3), 0x0F) << "a cell redrawn since is left alone";
  EXPECT_EQ(attribute_at(30, 3), 0x78);

  for (std::uint32_t cell = 0; cell < 2000; ++cell)
    ASSERT_EQ(rd8(kMonochromeTextPage + 2 * cell), characters_before[cell]) << "cell " << cell;
  // These two words keep the column and row of the last mouse cell.
  EXPECT_EQ(rd32(0x60FC30), 30u);
  EXPECT_EQ(rd32(0x60FC34), 3u);
}

TEST_F(MonitorTextCells, TheCursorRowIsTheMouseYOverTheDataDivisorAndOffTheScreenNoCellChanges) {
  fill_screen('c', kNormalVideo);
  // 639 / 8 is column 79. 600 / 19.2 is row 31, below the last row, and x = -20 lies left of
  // column 0, so neither has a cell for the cursor.
  script_mouse({{639, 479}, {639, 600}, {-20, 10}});
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(attribute_at(79, 24), 0x78) << "479 / 19.2 is row 24";

  const std::vector<std::uint8_t> screen = peek_bytes(kMonochromeTextPage - 16, kTextPageBytes + 32);
  std::vector<std::uint8_t> restored = screen;
  // Leaving the screen only gives back the covered cell, whose attribute is at 16 + 3840 + 158 + 1
  // = 4015 in this copy, the last byte of the page. The third step must then change nothing more.
  restored[16 + 24 * 160 + 79 * 2 + 1] = kNormalVideo;
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(peek_bytes(kMonochromeTextPage - 16, kTextPageBytes + 32), restored);
  game_call<GameFn::debug_monitor_track_mouse>();
  EXPECT_EQ(peek_bytes(kMonochromeTextPage - 16, kTextPageBytes + 32), restored);
}
