/*
 * Formats a message into a fixed buffer, then copies it character by character as cells onto the
 * text page in use. The cursor column, cursor row and attribute live in guest memory, so they
 * carry over from one print to the next. Line ends and full rows go through the newline routine,
 * which scrolls the page when the cursor would leave the bottom row.
 */
#include "game/debug/debug_console.h"

#include <string>

#include "game/crt/format.h"
#include "game/crt/guest_text.h"
#include "game/debug/monitor_window.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

// One byte stays free for the terminating zero at which the print loop stops.
constexpr std::uint32_t kLongestMessage = kDebugMessageBufferBytes - 1;
constexpr std::uint32_t kMessageTooLongExitCode = 7;
constexpr std::uint32_t kMessageTooLongText = 0x4F2708;

bool debug_on() { return rd32(kDebugFlag) != 0; }

std::uint32_t page_in_use() {
  const std::uint32_t off_screen = rd32(kDebugPageOverride);
  return off_screen != 0 ? off_screen : kMonochromeTextPage;
}

std::uint32_t row_start(std::uint32_t row) { return page_in_use() + row * kTextRowBytes; }

// Row 2, column 5 lies 2 * 160 + 5 * 2 = 330 bytes into the page.
std::uint32_t cursor_cell() {
  return row_start(rd8(kDebugCursorRow)) + rd8(kDebugCursorColumn) * kTextCellBytes;
}

// While the monitor is set up, its console window shows the page: it comes
// to the front when another window is active and is redrawn unless it is
// minimized.
void show_in_console_window() {
  const std::uint32_t window = rd32(kDebugConsoleWindow);
  if (window == 0) return;
  if (rd32(window + kMonitorWindowActive) == 0)
    game_call<GameFn::monitor_window_to_front>(window);
  if (rd8(window + kMonitorWindowMinimized) == 0)
    game_call<GameFn::debug_monitor_draw_console_view>(window, 0u);
}

}  // namespace

void debug_printf(std::uint32_t format, GuestVarArgs arguments) {
  if (format == 0 || !debug_on()) return;
  // The whole text is made before any of it is stored: one that does not fit
  // the buffer ends the game without touching the buffer or the cursor.
  const std::string message = crt_format(format, arguments.address);
  if (message.size() > kLongestMessage)
    call_fatal_error(GameFn::debug_printf, kMessageTooLongExitCode, kMessageTooLongText);
  write_guest_text(kDebugMessageBuffer, message);

  std::uint32_t cell = cursor_cell();
  for (std::uint32_t at = kDebugMessageBuffer; rd8(at) != 0; ++at) {
    const std::uint8_t c = rd8(at);
    if (c == '\n') {
      // The newline may scroll, so the cell address is taken anew from its result.
      cell = game_call<GameFn::debug_console_newline>();
      continue;
    }
    wr8(cell, c);
    wr8(cell + 1, rd8(kDebugAttribute));
    cell += kTextCellBytes;
    const auto column = static_cast<std::uint8_t>(rd8(kDebugCursorColumn) + 1);
    wr8(kDebugCursorColumn, column);
    // The wrap comes as soon as column 79 is filled, so a line of exactly 80 characters followed
    // by '\n' leaves an empty row below it.
    if (column >= kTextColumns) cell = game_call<GameFn::debug_console_newline>();
  }
  show_in_console_window();
}

// Returns the address of the new row's first cell. From row 24 the count reaches 25, the page
// scrolls and the row goes back to 24.
std::uint32_t debug_console_newline() {
  wr8(kDebugCursorColumn, 0);
  const auto row = static_cast<std::uint8_t>(rd8(kDebugCursorRow) + 1);
  wr8(kDebugCursorRow, row);
  if (row >= kTextRows) {
    game_call<GameFn::debug_console_scroll>();
    wr8(kDebugCursorRow, kTextRows - 1);
  }
  return row_start(rd8(kDebugCursorRow));
}

void debug_console_scroll() {
  const std::uint32_t page = page_in_use();
  const std::uint32_t bottom_row = page + kTextPageBytes - kTextRowBytes;
  // Source and destination overlap by all but one row, which needs memmove.
  game_call<GameFn::memmove>(page, page + kTextRowBytes, kTextPageBytes - kTextRowBytes);
  game_call<GameFn::memset>(bottom_row, 0u, kTextRowBytes);
}

// Keeps the low byte of each value; the next print starts from there.
void debug_set_cursor(std::uint32_t column, std::uint32_t row) {
  wr8(kDebugCursorColumn, static_cast<std::uint8_t>(column));
  wr8(kDebugCursorRow, static_cast<std::uint8_t>(row));
}

void debug_set_attribute(std::uint32_t attribute) {
  wr8(kDebugAttribute, static_cast<std::uint8_t>(attribute));
}

void debug_screen_clear() {
  if (!debug_on()) return;
  game_call<GameFn::memset>(page_in_use(), 0u, kTextPageBytes);
  wr8(kDebugCursorColumn, 0);
  wr8(kDebugCursorRow, 0);
  show_in_console_window();
}
