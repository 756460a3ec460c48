#include "game/debug/monitor_text_cells.h"

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Texts of the game's data that each writer prints for a cell off the screen.
constexpr std::uint32_t kTextOffScreenText = 0x4F3051;
constexpr std::uint32_t kCharOffScreenText = 0x4F3070;
constexpr std::uint32_t kRunOffScreenText = 0x4F308F;

// A text writes at most one screen row's worth of characters.
constexpr std::uint32_t kLongestCellText = kTextColumns;

// The mouse's row is its y over this divisor (a double of the game's data).
constexpr std::uint32_t kMouseRowDivisor = 0x4F30CE;

// Where the cursor is and what it covers.
constexpr std::uint32_t kCursorColumn = 0x60FC30;
constexpr std::uint32_t kCursorRow = 0x60FC34;
constexpr std::uint32_t kCursorTarget = 0x60FC38;
constexpr std::uint32_t kCursorShownAt = 0x60FC3C;
constexpr std::uint32_t kCursorShownAttribute = 0x60FC40;
constexpr std::uint32_t kCursorCoveredAttribute = 0x60FC41;
constexpr std::uint8_t kCursorAttribute = 0x78;
constexpr std::uint8_t kCursorOnReverseAttribute = 0x79;

std::uint32_t cell_address(std::int32_t column, std::int32_t row) {
  return kMonochromeTextPage + static_cast<std::uint32_t>(row) * kTextRowBytes +
         static_cast<std::uint32_t>(column) * kTextCellBytes;
}

bool on_screen(std::uint32_t cell) {
  return cell - kMonochromeTextPage <= kTextPageBytes - kTextCellBytes;
}

// Writes the cell, or reports it with `off_screen_text` when it lies off
// the screen.
void write_cell(std::uint32_t cell, std::uint8_t character, std::uint32_t off_screen_text) {
  if (!on_screen(cell)) {
    game_call<GameFn::debug_printf>(off_screen_text);
    return;
  }
  wr8(cell, character);
  wr8(cell + 1, monitor_drawing_attribute());
}

bool is_cursor(std::uint8_t attribute) {
  return attribute == kCursorAttribute || attribute == kCursorOnReverseAttribute;
}

// Shows the cursor in `attribute_byte`, keeping what it covers.
void show_cursor(std::uint32_t attribute_byte, std::uint8_t cursor) {
  wr8(kCursorCoveredAttribute, rd8(attribute_byte));
  wr8(attribute_byte, cursor);
  wr8(kCursorShownAttribute, cursor);
}

}  // namespace

void put_monitor_glyph(std::int32_t column, std::int32_t row, std::uint32_t glyph) {
  game_call<GameFn::debug_monitor_put_char>(column, row, std::uint32_t{rd8(glyph)});
}

void put_monitor_glyph_run(std::int32_t column, std::int32_t row, std::uint32_t glyph,
                           std::int32_t count) {
  game_call<GameFn::debug_monitor_put_run>(column, row, std::uint32_t{rd8(glyph)}, count);
}

void set_monitor_drawing_attribute(std::uint8_t attribute) {
  wr8(kMonitorDrawingAttribute, attribute);
}

std::uint8_t monitor_drawing_attribute() { return rd8(kMonitorDrawingAttribute); }

void debug_monitor_put_text(std::int32_t column, std::int32_t row, std::uint32_t text) {
  std::uint32_t cell = cell_address(column, row);
  for (std::uint32_t i = 0; i < kLongestCellText && rd8(text + i) != 0; ++i) {
    write_cell(cell, rd8(text + i), kTextOffScreenText);
    cell += kTextCellBytes;
  }
}

void debug_monitor_put_char(std::int32_t column, std::int32_t row, std::uint32_t character) {
  write_cell(cell_address(column, row), static_cast<std::uint8_t>(character), kCharOffScreenText);
}

void debug_monitor_put_run(std::int32_t column, std::int32_t row, std::uint32_t character,
                           std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    write_cell(cell_address(column + i, row), static_cast<std::uint8_t>(character),
               kRunOffScreenText);
}

// The cursor follows the mouse from cell to cell. A cell whose attribute
// changed under the cursor was redrawn: the cursor is shown there again.
// A cell that the cursor left is put back only while it still shows the
// cursor. With the mouse off the screen no cursor is shown.
void debug_monitor_track_mouse() {
  const MonitorMouse mouse = MonitorMouse::current();
  game_call<GameFn::mouse_input_read>(mouse.address());
  const std::int32_t column = mouse.column();
  const std::int32_t row =
      x87_truncate<std::int32_t>(static_cast<long double>(mouse.y().get()) /
                                 static_cast<long double>(rdf64(kMouseRowDivisor)));
  wr32(kCursorColumn, static_cast<std::uint32_t>(column));
  wr32(kCursorRow, static_cast<std::uint32_t>(row));
  const std::uint32_t target = cell_address(column, row) + 1;
  wr32(kCursorTarget, target);

  const std::uint32_t shown_at = rd32(kCursorShownAt);
  if (target == shown_at) {
    const std::uint8_t shown = rd8(kCursorShownAttribute);
    if (rd8(target) == shown) return;
    show_cursor(target, shown == kCursorAttribute ? kCursorOnReverseAttribute : kCursorAttribute);
    return;
  }
  if (shown_at != 0 && is_cursor(rd8(shown_at))) wr8(shown_at, rd8(kCursorCoveredAttribute));
  if (!on_screen(target - 1)) {
    wr32(kCursorShownAt, 0);
    return;
  }
  const std::uint8_t covered = rd8(target);
  show_cursor(target, covered == kCursorAttribute || covered == kReverseVideo
                          ? kCursorOnReverseAttribute
                          : kCursorAttribute);
  wr32(kCursorShownAt, target);
}

void monitor_wait_buttons_released() {
  const MonitorMouse mouse = MonitorMouse::current();
  game_call<GameFn::debug_monitor_track_mouse>();
  while (mouse.buttons_held().get() != 0) {
    rt_poll_while_waiting();
    game_call<GameFn::debug_monitor_track_mouse>();
  }
}
