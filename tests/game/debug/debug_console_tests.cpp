/*
 * Exercises the debug console: printing, scrolling, clearing, cursor and attribute, the off-screen
 * page and the monitor window. Text goes through debug_printf into a message buffer and from there
 * to the page in use, as cells of a character and an attribute byte. The tests compare whole pages
 * and often a few bytes beyond them, so stray writes are caught as well. Printing and clearing do
 * nothing until the debug flag is set, which is why most tests begin by setting it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/debug/debug_test.h"

namespace {

using DebugConsole = DebugTest;

constexpr std::uint8_t kAttribute = 0x4E;
constexpr std::uint32_t kOffScreenPage = 0x200000;
constexpr std::uint32_t kConsoleWindow = 0x210000;
// Guest address of the text handed to the fatal error routine when a message is too long.
constexpr std::uint32_t kTooLongText = 0x4F2708;

// Every cell that holds a character carries `attribute`; every other cell
// is still all zero.
void expect_cells_carry(std::uint32_t page, std::uint8_t attribute) {
  // A cell is the character byte followed by its attribute byte. This holds only for pages that
  // were zero before printing.
  for (std::uint32_t cell = page; cell < page + kTextPageBytes; cell += kTextCellBytes)
    ASSERT_EQ(rd8(cell + 1), rd8(cell) != 0 ? attribute : 0) << "cell " << (cell - page) / 2;
}

}  // namespace

TEST_F(DebugConsole, MessagesRunAlongTheRowsFromTheCursorInTheAttributeOfTheDay) {
  struct Case {
    const char* what;
    // Cursors are written column first, then row: {2, 1} is column 2 of row 1.
    Cursor start;
    std::vector<std::string> messages;
    std::vector<std::string> rows;  // from row `start.row` on
    Cursor end;
  };
  const std::string eighty(80, 'x');
  // In the last case the 80 characters already move the cursor to row 1, so the newline moves it
  // on to row 2 and row 1 stays blank. The z then lands in row 2 and leaves the cursor at column
  // 1.
  const Case cases[] = {
      {"a newline ends the row, the next message starts at column 0 below",
       {0, 0}, {"abc\n", "de"}, {"abc", "de"}, {2, 1}},
      {"80 characters fill the row and the cursor goes to the next one",
       {0, 0}, {eighty}, {eighty, ""}, {0, 1}},
      {"the 81st character starts the next row",
       {0, 0}, {eighty + "y"}, {eighty, "y"}, {1, 1}},
      {"a message starts at the cursor", {10, 3}, {"hi", "!\n"}, {"          hi!", ""}, {0, 4}},
      {"a newline at the end of a full row leaves a blank row",
       {0, 0}, {eighty + "\nz"}, {eighty, "", "z"}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag has to come first, because clearing is ignored without it and text from the
    // previous case would remain.
    set_debug_flag(1);
    game_call<GameFn::debug_screen_clear>();
    wr8(kDebugAttribute, kAttribute);
    wr8(kDebugCursorColumn, static_cast<std::uint8_t>(c.start.column));
    wr8(kDebugCursorRow, static_cast<std::uint8_t>(c.start.row));
    for (const std::string& message : c.messages) print(message);
    for (std::uint32_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(row_text(kMonochromeTextPage, c.start.row + i), c.rows[i]) << "row " << i;
    EXPECT_EQ(cursor(), c.end);
    expect_cells_carry(kMonochromeTextPage, kAttribute);
  }
  // No console window was set up, so no monitor routine may be called.
  EXPECT_TRUE(g_monitor_calls.empty());
}

TEST_F(DebugConsole, ANewlineOnTheLastRowScrollsThePageUpAndClearsTheBottomRow) {
  set_debug_flag(1);
  wr8(kDebugAttribute, kAttribute);
  // The fill runs 16 bytes beyond the page to show that scrolling stays inside it.
  fill(kMonochromeTextPage, kTextPageBytes + 16);
  const std::vector<std::uint8_t> before = peek_bytes(kMonochromeTextPage, kTextPageBytes + 16);
  debug_set_cursor(3, 24);
  print("z\n");

  // Size of the part that moves up: the page without one row.
  const std::uint32_t moved = kTextPageBytes - kTextRowBytes;
  std::vector<std::uint8_t> expected(before.begin() + kTextRowBytes, before.begin() + kTextPageBytes);
  // The z was written at column 3 of row 24, byte 6 of that row. Scrolling turns it into row 23,
  // which begins at moved - kTextRowBytes.
  expected[moved - kTextRowBytes + 6] = 'z';
  expected[moved - kTextRowBytes + 7] = kAttribute;
  EXPECT_EQ(peek_bytes(kMonochromeTextPage, moved), expected);
  // The new bottom row is zero in its attribute bytes too, not filled with the current attribute.
  EXPECT_EQ(peek_bytes(kMonochromeTextPage + moved, kTextRowBytes),
            std::vector<std::uint8_t>(kTextRowBytes, 0));
  EXPECT_EQ(peek_bytes(kMonochromeTextPage + kTextPageBytes, 16),
            std::vector<std::uint8_t>(before.begin() + kTextPageBytes, before.end()));
  EXPECT_EQ(cursor(), (Cursor{0, 24}));
}

TEST_F(DebugConsole, ConversionsTakeTheirValuesFromTheGuestStack) {
  set_debug_flag(1);
  const std::uint32_t format = guest_text("%d crates in %s, %05u left\n");
  // The values cover a negative number, a guest string address and zero padding to five digits.
  game_call<GameFn::debug_printf>(format, static_cast<std::uint32_t>(-12), guest_text("hold"), 42u);
  EXPECT_EQ(row_text(kMonochromeTextPage, 0), "-12 crates in hold, 00042 left");
  EXPECT_EQ(peek_text(kDebugMessageBuffer), "-12 crates in hold, 00042 left\n");
  EXPECT_EQ(cursor(), (Cursor{0, 1}));
  // The stack pointer must be back at its start, however many values the format used.
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(DebugConsole, TheSettersTakeTheLowBytesOfTheirArguments) {
  set_debug_flag(1);
  // 1205h and 3407h are cut to column 5 and row 7, and the attribute 170h to 70h.
  game_call<GameFn::debug_set_cursor>(0x1205u, 0x3407u);
  game_call<GameFn::debug_set_attribute>(0x170u);
  EXPECT_EQ(cursor(), (Cursor{5, 7}));
  print("at");
  EXPECT_EQ(row_text(kMonochromeTextPage, 7), "     at");
  expect_cells_carry(kMonochromeTextPage, 0x70);
}

TEST_F(DebugConsole, WhileTheMonitorIsSetUpOnlyItsOffScreenPageChanges) {
  set_debug_flag(1);
  fill(kMonochromeTextPage, kTextPageBytes);
  const std::vector<std::uint8_t> screen = peek_bytes(kMonochromeTextPage, kTextPageBytes);
  // Marks the bytes after the off-screen page, so a write past its end can be seen.
  fill(kOffScreenPage + kTextPageBytes, 16);
  wr32(kDebugPageOverride, kOffScreenPage);

  print("first\nsecond");
  EXPECT_EQ(row_text(kOffScreenPage, 0), "first");
  EXPECT_EQ(row_text(kOffScreenPage, 1), "second");
  // A newline on the last row forces a scroll, which has to act on the off-screen page as well:
  // row 1 moves up to row 0.
  debug_set_cursor(0, 24);
  print("\n");
  EXPECT_EQ(row_text(kOffScreenPage, 0), "second") << "the off-screen page scrolls";
  game_call<GameFn::debug_screen_clear>();
  EXPECT_EQ(peek_bytes(kOffScreenPage, kTextPageBytes), std::vector<std::uint8_t>(kTextPageBytes, 0));

  EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes), screen);
  EXPECT_EQ(rd8(kOffScreenPage + kTextPageBytes), 0xA0) << "nothing past the page";
}

TEST_F(DebugConsole, TheConsoleWindowComesToTheFrontWhenInactiveAndIsRedrawnUnlessMinimized) {
  struct Case {
    std::uint32_t active;
    std::uint8_t minimized;
    std::vector<MonitorCall> calls;
  };
  const MonitorCall to_front{GameFn::monitor_window_to_front, kConsoleWindow, 0};
  const MonitorCall redraw{GameFn::debug_monitor_draw_console_view, kConsoleWindow, 0};
  // The two conditions are independent: an inactive window is brought forward even when minimized,
  // and a minimized one is not redrawn even when active. When both calls happen, coming to the
  // front precedes the redraw.
  const Case cases[] = {
      {0, 0, {to_front, redraw}},
      {1, 0, {redraw}},
      {0, 1, {to_front}},
      {1, 1, {}},
  };
  set_debug_flag(1);
  wr32(kDebugPageOverride, kOffScreenPage);
  wr32(kDebugConsoleWindow, kConsoleWindow);
  for (const Case& c : cases) {
    // The unary plus makes the byte print as a number instead of a character.
    SCOPED_TRACE(testing::Message() << "active " << c.active << ", minimized " << +c.minimized);
    wr32(kConsoleWindow + kMonitorWindowActive, c.active);
    wr8(kConsoleWindow + kMonitorWindowMinimized, c.minimized);
    g_monitor_calls.clear();
    print("line\n");
    EXPECT_EQ(g_monitor_calls, c.calls) << "after a print";
    // The record is emptied between the two actions, so that clearing must produce the calls by
    // itself.
    g_monitor_calls.clear();
    game_call<GameFn::debug_screen_clear>();
    EXPECT_EQ(g_monitor_calls, c.calls) << "after a clear";
  }
}

TEST_F(DebugConsole, ClearingEmptiesThePageInUseAndHomesTheCursorOnlyWithTheFlagSet) {
  fill(kMonochromeTextPage, kTextPageBytes + 16);
  const std::vector<std::uint8_t> before = peek_bytes(kMonochromeTextPage, kTextPageBytes + 16);
  // Any position other than home will do; it shows whether a clear has moved the cursor.
  debug_set_cursor(7, 9);

  game_call<GameFn::debug_screen_clear>();
  EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes + 16), before) << "flag 0";
  EXPECT_EQ(cursor(), (Cursor{7, 9}));

  set_debug_flag(1);
  game_call<GameFn::debug_screen_clear>();
  EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes),
            std::vector<std::uint8_t>(kTextPageBytes, 0));
  EXPECT_EQ(peek_bytes(kMonochromeTextPage + kTextPageBytes, 16),
            std::vector<std::uint8_t>(before.begin() + kTextPageBytes, before.end()));
  EXPECT_EQ(cursor(), (Cursor{0, 0}));
}

TEST_F(DebugConsole, WithTheFlagOffOrWithoutAFormatNothingIsTouchedOrCalled) {
  wr32(kDebugConsoleWindow, kConsoleWindow);  // would be brought to the front and redrawn
  fill(kMonochromeTextPage, kTextPageBytes);
  // The two extra bytes are the cursor, which lies directly behind the message buffer.
  fill(kDebugMessageBuffer, kDebugMessageBufferBytes + 2);
  const std::vector<std::uint8_t> page = peek_bytes(kMonochromeTextPage, kTextPageBytes);
  const std::vector<std::uint8_t> buffer_and_cursor =
      peek_bytes(kDebugMessageBuffer, kDebugMessageBufferBytes + 2);

  // 300 characters would be fatal with the flag on, so this also shows that the flag is tested
  // before the length.
  print(std::string(300, 'x'));
  game_call<GameFn::debug_printf>(0u);
  set_debug_flag(1);
  // With the flag set, the null format alone has to stop the call.
  game_call<GameFn::debug_printf>(0u);

  EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes), page);
  EXPECT_EQ(peek_bytes(kDebugMessageBuffer, kDebugMessageBufferBytes + 2), buffer_and_cursor);
  EXPECT_TRUE(g_monitor_calls.empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(DebugConsole, A255CharacterMessagePrintsAndALongerOneEndsTheGameBeforeTheBuffer) {
  set_debug_flag(1);
  std::string longest;
  for (int i = 0; i < 255; ++i) longest += static_cast<char>('a' + i % 26);
  print(longest);
  // 255 characters take three full rows of 80 and 15 more, so the text ends in row 3 at column 15.
  EXPECT_EQ(row_text(kMonochromeTextPage, 0), longest.substr(0, 80));
  EXPECT_EQ(row_text(kMonochromeTextPage, 3), longest.substr(240));
  EXPECT_EQ(cursor(), (Cursor{15, 3}));
  EXPECT_EQ(peek_text(kDebugMessageBuffer), longest);
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  debug_set_cursor(4, 20);
  // Replaces the printed text with a pattern, so any write by the failing call would show. The
  // cursor bytes are outside this fill and keep column 4, row 20.
  fill(kDebugMessageBuffer, kDebugMessageBufferBytes);
  const std::vector<std::uint8_t> page = peek_bytes(kMonochromeTextPage, kTextPageBytes);
  const std::vector<std::uint8_t> buffer_and_cursor =
      peek_bytes(kDebugMessageBuffer, kDebugMessageBufferBytes + 2);
  // The text counts as formatted: a short format with a long argument.
  const std::uint32_t format = guest_text("%s");
  // One character more than the longest accepted text, 256 in all, while the format itself has
  // two.
  const std::uint32_t argument = guest_text(longest + "!");
  // The fatal call does not return to the print routine; it leaves through this exception. The
  // buffer, cursor and page must still be unchanged, so the length has to be checked before
  // anything is written.
  EXPECT_THROW(game_call<GameFn::debug_printf>(format, argument), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{7, kTooLongText, 0xFFFFFFFF}}));
  EXPECT_EQ(peek_bytes(kDebugMessageBuffer, kDebugMessageBufferBytes + 2), buffer_and_cursor);
  EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes), page);
}
