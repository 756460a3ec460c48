#include "game/debug/monitor_window_drawing.h"

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_text_cells.h"
#include "game/debug/monitor_window.h"
#include "game/debug/monitor_windows.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The bits of the scroll state.
constexpr std::uint32_t kHorizontalBarNeeded = 1;
constexpr std::uint32_t kVerticalBarNeeded = 2;
// `drag_scroll`'s bar argument for the horizontal bar; any other is the
// vertical one.
constexpr std::uint32_t kHorizontalBar = 1;

// Doubles of the game's data that turn percents into scroll offsets and
// thumb places (divisors) and mouse places on a bar into percents (factors).
constexpr std::uint32_t kVerticalPercentDivisor = 0x4F30BE;
constexpr std::uint32_t kHorizontalPercentDivisor = 0x4F30C6;
constexpr std::uint32_t kHorizontalPercentFactor = 0x4F30AE;
constexpr std::uint32_t kVerticalPercentFactor = 0x4F30B6;
constexpr std::int32_t kFullPercent = 100;
// Rows and columns of a bar that its arrows and thumb do not move over.
constexpr std::int32_t kVerticalThumbMargin = 4;
constexpr std::int32_t kHorizontalThumbMargin = 5;
constexpr std::int32_t kDragTrackMargin = 2;

// Widest content that counts for the horizontal bar.
constexpr std::int32_t kWidestContent = kTextColumns;

// The line buffers of the two entry drawers: 79 bytes each, so a piece of
// text keeps to 78 characters.
constexpr std::uint32_t kEntryLineBuffer = 0x60FB90;
constexpr std::uint32_t kEntriesLineBuffer = 0x60FBE0;
constexpr std::uint32_t kMonitorLineBytes = 79;

// What the console view prints for a cell off the screen (game data).
constexpr std::uint32_t kConsoleOffScreenText = 0x4F2F3B;
// The console's content is its page inside the frame line: the page's cells
// count from the window's first row and column inside the frame, so that its
// first row and column can be shown as well as its last.
constexpr std::int32_t kConsoleFrameLine = 1;

std::int32_t chop_to_int(long double value) { return x87_truncate<std::int32_t>(value); }

long double data_double(std::uint32_t address) { return rdf64(address); }

std::int32_t value_text_length(std::uint32_t text) {
  return text == 0 ? 0 : static_cast<std::int32_t>(guest_text_length(text));
}

// The columns and rows of a window's content. Content places count like
// the window's own, row and column 0 lying on the frame lines: the content
// reaches to the cell after its last, so that at the largest offsets that
// last cell shows on the last row and column inside the frame.
struct ContentSize {
  std::int32_t columns, rows;
};

ContentSize content_size(const MonitorWindow& window) {
  if (window.kind().get() == MonitorWindowKind::console)
    return {static_cast<std::int32_t>(kTextColumns) + kConsoleFrameLine,
            static_cast<std::int32_t>(kTextRows) + kConsoleFrameLine};
  ContentSize size{0, 0};
  for_each_listed(window.entries().get(), [&size](std::uint32_t address) {
    const MonitorEntry entry(address);
    size.columns = std::max(size.columns, entry.column().get() + entry.label_width().get() +
                                              value_text_length(entry.text().get()));
    size.rows = std::max(size.rows, entry.row().get() + 1);
  });
  size.columns = std::min(size.columns, kWidestContent);
  return size;
}

// Writes `piece` from the line buffer at (column, row) when the column lies
// right of the frame's left line, else only the part of it right of that
// line, at the first column inside the frame.
void put_piece(std::uint32_t buffer, std::int32_t column, std::int32_t row, std::int32_t frame_x) {
  const auto length = static_cast<std::int32_t>(guest_text_length(buffer));
  if (column >= frame_x + 1) {
    game_call<GameFn::debug_monitor_put_text>(column, row, buffer);
  } else if (length > frame_x - column) {
    game_call<GameFn::debug_monitor_put_text>(
        frame_x + 1, row, buffer + static_cast<std::uint32_t>(frame_x - column));
  }
}

// Puts `text` into the line buffer. When the piece, starting at `start`,
// reaches `end` past the frame's right line, it is cut to the columns left
// of that line; false when none are left.
bool fill_line_buffer(std::uint32_t buffer, std::uint32_t text, std::int32_t start,
                      std::int32_t end, std::int32_t frame_right) {
  copy_guest_text_bounded(buffer, text, kMonitorLineBytes);
  if (end <= frame_right) return true;
  const std::int32_t room = frame_right - start;
  if (room < 1) return false;
  if (room < static_cast<std::int32_t>(guest_text_length(buffer)))
    wr8(buffer + static_cast<std::uint32_t>(room), 0);
  return true;
}

// One entry at its place in the window's content, scrolled by the window's
// offsets and cut at its frame; an entry on a row outside the frame's
// inside is not drawn.
void draw_one_entry(const MonitorWindow& window, const MonitorEntry& entry,
                    std::uint32_t buffer) {
  const std::int32_t x = window.x().get();
  const std::int32_t right = x + window.w().get();
  const std::int32_t column_in_view = entry.column().get() - window.column_offset().get();
  if (column_in_view >= window.w().get() || !window.shows_content_row(entry.row().get())) return;
  const std::int32_t sy = window.y().get() + entry.row().get() - window.row_offset().get();
  const std::int32_t sx = x + column_in_view;
  const std::int32_t vx = sx + entry.label_width().get();

  if (!fill_line_buffer(buffer, entry.label(), sx, vx, right)) return;
  put_piece(buffer, sx, sy, x);
  game_call<GameFn::debug_monitor_put_char>(
      sx + static_cast<std::int32_t>(guest_text_length(buffer)), sy, std::uint32_t{' '});

  const std::uint32_t text = entry.text().get();
  if (text == 0) return;
  const std::int32_t value_end =
      vx + static_cast<std::int32_t>(guest_text_length(text, kMonitorLineBytes - 1));
  if (!fill_line_buffer(buffer, text, vx, value_end, right)) return;
  if (rd8(buffer) != 0) put_piece(buffer, vx, sy, x);
}

void clear_line_buffer(std::uint32_t buffer) {
  game_call<GameFn::memset>(buffer, 0u, kMonitorLineBytes);
}

void draw_bars_if_asked(const MonitorWindow& window, std::uint32_t with_bars) {
  if (with_bars != 0 && window.kind().get() != MonitorWindowKind::whole)
    game_call<GameFn::debug_monitor_draw_scroll_bars>(window.address());
}

}  // namespace

void debug_monitor_draw_window(std::uint32_t address, std::uint32_t active) {
  set_monitor_drawing_attribute(active != 0 ? kReverseVideo : kNormalVideo);
  draw_monitor_frame(monitor_visible_rect(address), monitor_glyph::kWholeWindowFrame);
  game_call<GameFn::debug_monitor_draw_entries>(address, active);
}

void debug_monitor_draw_entries(std::uint32_t address, std::uint32_t with_bars) {
  const MonitorWindow window(address);
  clear_line_buffer(kEntriesLineBuffer);
  draw_bars_if_asked(window, with_bars);
  for_each_listed(window.entries().get(), [&window](std::uint32_t entry) {
    draw_one_entry(window, MonitorEntry(entry), kEntriesLineBuffer);
  });
}

void debug_monitor_draw_entry(std::uint32_t address, std::uint32_t entry,
                              std::uint32_t with_bars) {
  const MonitorWindow window(address);
  clear_line_buffer(kEntryLineBuffer);
  draw_bars_if_asked(window, with_bars);
  draw_one_entry(window, MonitorEntry(entry), kEntryLineBuffer);
}

// A bar is needed where the content is larger than the window; the scroll
// offset and the thumb follow the bar's percent, and both fall back to 0,
// with the percent, where no bar is needed.
std::uint32_t debug_monitor_scroll_state(std::uint32_t address) {
  const MonitorWindow window(address);
  const ContentSize content = content_size(window);
  std::uint32_t bars = 0;

  const std::int32_t h = window.h().get();
  if (content.rows > h) {
    bars |= kVerticalBarNeeded;
    const long double share =
        window.vertical_percent().get() / data_double(kVerticalPercentDivisor);
    window.row_offset().set(chop_to_int((content.rows - h) * share));
    window.vertical_thumb().set(chop_to_int(share * (h - kVerticalThumbMargin)));
  } else {
    window.row_offset().set(0);
    window.vertical_thumb().set(0);
    window.vertical_percent().set(0);
  }

  const std::int32_t w = window.w().get();
  if (content.columns > w) {
    bars |= kHorizontalBarNeeded;
    const long double share =
        window.horizontal_percent().get() / data_double(kHorizontalPercentDivisor);
    window.column_offset().set(chop_to_int((content.columns - w) * share));
    window.horizontal_thumb().set(chop_to_int(share * (w - kHorizontalThumbMargin)));
  } else {
    window.column_offset().set(0);
    window.horizontal_thumb().set(0);
    window.horizontal_percent().set(0);
  }
  return bars;
}

void debug_monitor_draw_scroll_bars(std::uint32_t address) {
  namespace glyph = monitor_glyph;
  const MonitorWindow window(address);
  const std::uint32_t bars = game_call<GameFn::debug_monitor_scroll_state>(address);
  const std::uint8_t kept_attribute = monitor_drawing_attribute();
  set_monitor_drawing_attribute(kReverseVideo);
  const MonitorRect r = monitor_visible_rect(address);
  if ((bars & kVerticalBarNeeded) != 0) {
    const std::int32_t column = r.x + r.w;
    for (std::int32_t row = r.y + 1; row <= r.y + r.h - 1; ++row)
      put_monitor_glyph(column, row, glyph::kTrack);
    put_monitor_glyph(column, r.y + 1, glyph::kUpArrow);
    put_monitor_glyph(column, r.y + r.h - 1, glyph::kDownArrow);
    put_monitor_glyph(column, r.y + 2 + window.vertical_thumb().get(), glyph::kThumb);
  }
  if ((bars & kHorizontalBarNeeded) != 0) {
    const std::int32_t row = r.y + r.h;
    put_monitor_glyph_run(r.x + 1, row, glyph::kTrack, r.w - 2);
    put_monitor_glyph(r.x + 1, row, glyph::kLeftArrow);
    put_monitor_glyph(r.x + r.w - 2, row, glyph::kRightArrow);
    put_monitor_glyph(r.x + 2 + window.horizontal_thumb().get(), row, glyph::kThumb);
  }
  set_monitor_drawing_attribute(kept_attribute);
}

// The page's characters, scrolled by the window's offsets, fill the inside
// of the frame in the drawing attribute. The page lies inside the frame
// line: unscrolled, the first cell inside the frame shows the page's first
// cell, and at the largest offsets the last one shows the page's last.
void debug_monitor_draw_console_view(std::uint32_t address, std::uint32_t with_bars) {
  const MonitorWindow window(address);
  draw_bars_if_asked(window, with_bars);
  const MonitorRect r = monitor_visible_rect(address);
  const std::uint32_t page = rd32(kDebugPageOverride);
  const std::int32_t column_offset = window.column_offset().get();
  const std::int32_t row_offset = window.row_offset().get();
  const std::uint8_t attribute = monitor_drawing_attribute();
  for (std::int32_t i = 1; i < r.h; ++i) {
    for (std::int32_t j = 1; j < r.w; ++j) {
      const std::int32_t column = r.x + j;
      const std::int32_t row = r.y + i;
      if (column < 0 || column >= static_cast<std::int32_t>(kTextColumns) || row < 0 ||
          row >= static_cast<std::int32_t>(kTextRows)) {
        game_call<GameFn::debug_printf>(kConsoleOffScreenText);
        continue;
      }
      const std::uint32_t from =
          page + static_cast<std::uint32_t>(i - kConsoleFrameLine + row_offset) * kTextRowBytes +
          static_cast<std::uint32_t>(j - kConsoleFrameLine + column_offset) * kTextCellBytes;
      const std::uint32_t to = kMonochromeTextPage + static_cast<std::uint32_t>(row) * kTextRowBytes +
                               static_cast<std::uint32_t>(column) * kTextCellBytes;
      wr8(to, rd8(from));
      wr8(to + 1, attribute);
    }
  }
}

// Shows the window's entries in reverse video and the chosen one in normal
// video until the mouse button is let go; the window stays so drawn.
void debug_monitor_flash_entry(std::uint32_t window, std::uint32_t entry) {
  set_monitor_drawing_attribute(kReverseVideo);
  game_call<GameFn::debug_monitor_draw_entries>(window, 1u);
  set_monitor_drawing_attribute(kNormalVideo);
  game_call<GameFn::debug_monitor_draw_entry>(window, entry, 1u);
  monitor_wait_buttons_released();
}

// While the button is held, the mouse's place along the bar's track sets
// the bar's percent; the bars are redrawn on each change.
void debug_monitor_drag_scroll(std::uint32_t address, std::uint32_t bar) {
  const MonitorWindow window(address);
  const bool horizontal = bar == kHorizontalBar;
  const std::int32_t track_start =
      (horizontal ? window.x().get() : window.y().get()) + kDragTrackMargin;
  const std::int32_t track_end = (horizontal ? window.x().get() + window.w().get()
                                             : window.y().get() + window.h().get()) -
                                 kDragTrackMargin;
  const long double factor =
      data_double(horizontal ? kHorizontalPercentFactor : kVerticalPercentFactor);
  const GuestField<std::int32_t> percent =
      horizontal ? window.horizontal_percent() : window.vertical_percent();
  const MonitorMouse mouse = MonitorMouse::current();

  game_call<GameFn::debug_monitor_track_mouse>();
  while (mouse.buttons_held().get() != 0) {
    const std::int32_t kept_horizontal = window.horizontal_percent().get();
    const std::int32_t kept_vertical = window.vertical_percent().get();
    const std::int32_t place = horizontal
                                   ? std::min(mouse.column(), static_cast<std::int32_t>(kTextColumns))
                                   : std::min(mouse.row(), static_cast<std::int32_t>(kTextRows) - 1);
    if (place < track_start)
      percent.set(0);
    else if (place > track_end)
      percent.set(kFullPercent);
    else
      percent.set(chop_to_int(static_cast<long double>(place - track_start) * factor /
                            static_cast<long double>(track_end - track_start)));
    if (window.horizontal_percent().get() != kept_horizontal ||
        window.vertical_percent().get() != kept_vertical)
      game_call<GameFn::debug_monitor_draw_scroll_bars>(address);
    rt_poll_while_waiting();
    game_call<GameFn::debug_monitor_track_mouse>();
  }
  game_call<GameFn::monitor_window_activate>(address);
}
