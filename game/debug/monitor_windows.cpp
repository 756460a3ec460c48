#include "game/debug/monitor_windows.h"

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_text_cells.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A window keeps to the screen, no smaller than this.
constexpr auto kScreenColumns = static_cast<std::int32_t>(kTextColumns);
constexpr auto kScreenRows = static_cast<std::int32_t>(kTextRows);
constexpr std::int32_t kLastColumn = kScreenColumns - 1;
constexpr std::int32_t kLastRow = kScreenRows - 1;
constexpr std::int32_t kSmallestWindowW = 12;
constexpr std::int32_t kSmallestWindowH = 3;
// Bytes of a title cleared when a window has none.
constexpr std::uint32_t kClearedTitleBytes = 18;

// The background: a shaded screen under a solid menu bar, with the
// monitor's tag (game data) at the bar's right end.
constexpr std::uint8_t kBackgroundShade = 177;
constexpr std::uint8_t kMenuBarBlock = 219;
constexpr std::uint32_t kMonitorTag = 0x4F2E39;
constexpr std::int32_t kMonitorTagColumn = 71;

// Bars of minimized windows: from column 1 of the bottom row on, one row
// further up once past kLastBarColumn. A bar shows "[", the title's first
// characters and a suffix (game data).
constexpr std::int32_t kFirstBarColumn = 1;
constexpr std::int32_t kLastBarColumn = 60;
constexpr std::int32_t kBarGap = 2;
constexpr std::uint32_t kBarTitleCharacters = 16;
constexpr std::uint32_t kBarSuffix = 0x4F2E96;

// A title is drawn only when half its length plus this is below the width.
constexpr std::uint32_t kTitleMargin = 12;

// Writes a host text with the cell writers, from a copy on the guest stack.
void put_host_text(std::int32_t column, std::int32_t row, const std::string& text) {
  GuestFrame copy(static_cast<std::uint32_t>(text.size()) + 1);
  write_guest_text(copy.address(), text);
  game_call<GameFn::debug_monitor_put_text>(column, row, copy.address());
}

// The bar of a minimized window, placed at the next bar position.
void draw_minimized_bar(const MonitorWindow& window) {
  const std::string text = "[" + read_guest_text(window.title(), kBarTitleCharacters) +
                           read_guest_text(kBarSuffix, kTextColumns);
  const auto length = static_cast<std::int32_t>(text.size());
  const std::int32_t column = rds32(kMinimizedBarColumn);
  const std::int32_t row = rds32(kMinimizedBarRow);
  set_monitor_drawing_attribute(kReverseVideo);
  put_host_text(column, row, text);
  window.bar_column().set(column);
  window.bar_row().set(row);
  window.bar_length().set(length);
  const std::int32_t next_column = column + length + kBarGap;
  if (next_column > kLastBarColumn) {
    wr32(kMinimizedBarRow, static_cast<std::uint32_t>(row - 1));
    wr32(kMinimizedBarColumn, kFirstBarColumn);
  } else {
    wr32(kMinimizedBarColumn, static_cast<std::uint32_t>(next_column));
  }
}

// The title, centred between brackets on the top edge, when the window is
// wide enough for it.
void draw_title(const MonitorWindow& window, const MonitorRect& r) {
  const std::uint32_t length = guest_text_length(window.title(), MonitorWindow::kTitleBytes - 1);
  const std::uint32_t half = length / 2;
  if (half == 0 || static_cast<std::int64_t>(half + kTitleMargin) >= r.w) return;
  const std::int32_t left = r.x + r.w / 2 - 1 - static_cast<std::int32_t>(half);
  put_monitor_glyph(left, r.y, monitor_glyph::kLeftBracket);
  game_call<GameFn::debug_monitor_put_text>(left + 1, r.y, window.title());
  const std::int32_t right = left + 2 * static_cast<std::int32_t>(half) + (length % 2 != 0 ? 2 : 1);
  put_monitor_glyph(right, r.y, monitor_glyph::kRightBracket);
}

void draw_framed(const MonitorWindow& window, std::uint32_t active) {
  namespace glyph = monitor_glyph;
  const MonitorRect r = monitor_visible_rect(window.address());
  set_monitor_drawing_attribute(active != 0 ? kReverseVideo : kNormalVideo);
  draw_monitor_frame(r, glyph::kFrame);

  const MonitorWindowKind kind = window.kind().get();
  if (kind == MonitorWindowKind::entries) {
    put_monitor_glyph(r.x + 1, r.y, glyph::kLeftBracket);
    put_monitor_glyph(r.x + 2, r.y, glyph::kCloseBox);
    put_monitor_glyph(r.x + 3, r.y, glyph::kRightBracket);
  }
  put_monitor_glyph(r.x + r.w - 4, r.y, glyph::kLeftBracket);
  put_monitor_glyph(r.x + r.w - 3, r.y, glyph::kFirstButton);
  put_monitor_glyph(r.x + r.w - 2, r.y, glyph::kSecondButton);
  put_monitor_glyph(r.x + r.w - 1, r.y, glyph::kRightBracket);
  put_monitor_glyph(r.x + r.w - 1, r.y + r.h, glyph::kResizeGrip);
  draw_title(window, r);

  if (kind == MonitorWindowKind::entries)
    game_call<GameFn::debug_monitor_draw_entries>(window.address(), active);
  else if (kind == MonitorWindowKind::console)
    game_call<GameFn::debug_monitor_draw_console_view>(window.address(), active);
}

// The boxes are drawn whole by the window drawer, every other window by
// its frame.
void draw_window_of_its_kind(const MonitorWindow& window, std::uint32_t active) {
  if (window.kind().get() == MonitorWindowKind::whole)
    game_call<GameFn::debug_monitor_draw_window>(window.address(), active);
  else
    game_call<GameFn::monitor_window_draw_frame>(window.address(), active);
}

}  // namespace

void draw_monitor_frame(const MonitorRect& r, std::uint32_t frame_set) {
  namespace glyph = monitor_glyph;
  put_monitor_glyph_run(r.x, r.y, frame_set + glyph::kFrameHorizontal, r.w);
  for (std::int32_t i = 1; i < r.h; ++i) {
    game_call<GameFn::debug_monitor_put_run>(r.x + 1, r.y + i, std::uint32_t{' '}, r.w - 1);
    put_monitor_glyph(r.x, r.y + i, frame_set + glyph::kFrameVertical);
    put_monitor_glyph(r.x + r.w, r.y + i, frame_set + glyph::kFrameVertical);
  }
  put_monitor_glyph_run(r.x, r.y + r.h, frame_set + glyph::kFrameHorizontal, r.w);
  put_monitor_glyph(r.x, r.y, frame_set + glyph::kFrameTopLeft);
  put_monitor_glyph(r.x + r.w, r.y, frame_set + glyph::kFrameTopRight);
  put_monitor_glyph(r.x, r.y + r.h, frame_set + glyph::kFrameBottomLeft);
  put_monitor_glyph(r.x + r.w, r.y + r.h, frame_set + glyph::kFrameBottomRight);
}

MonitorRect monitor_visible_rect(std::uint32_t window) {
  GuestFrame rect(4 * 4);
  game_call<GameFn::monitor_window_visible_rect>(window, rect.address());
  return {rds32(rect.address()), rds32(rect.address() + 4), rds32(rect.address() + 8),
          rds32(rect.address() + 12)};
}

// The place is kept to the screen first and the size after, so that the
// smallest size wins over the screen's edge.
std::uint32_t monitor_window_create(std::int32_t x, std::int32_t y, std::int32_t w,
                                    std::int32_t h, std::uint32_t title) {
  const std::uint32_t address = monitor_alloc(MonitorWindow::kBytes);
  if (address == 0) return 0;
  const MonitorWindow window(address);
  x = std::clamp(x, 0, kLastColumn);
  y = std::clamp(y, 0, kLastRow);
  w = std::max(std::min(w, kLastColumn - x), kSmallestWindowW);
  h = std::max(std::min(h, kLastRow - y), kSmallestWindowH);
  window.x().set(x);
  window.y().set(y);
  window.w().set(w);
  window.h().set(h);
  // The bar's place, the scroll offsets, percents and thumbs.
  for (std::uint32_t word = window.bar_column().address(); word <= window.vertical_thumb().address();
       word += 4)
    wr32(word, 0);
  window.entries().set(0);
  window.minimized().set(0);
  window.edited().set(0);
  window.kind().set(MonitorWindowKind::entries);
  if (title != 0)
    copy_guest_text_bounded(window.title(), title, MonitorWindow::kTitleBytes);
  else
    game_call<GameFn::memset>(window.title(), 0u, kClearedTitleBytes);
  return address;
}

std::uint32_t monitor_window_open(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                  std::uint32_t title) {
  if (!monitor_set_up()) return 0;
  const std::uint32_t window = game_call<GameFn::monitor_window_create>(x, y, w, h, title);
  if (window == 0) return 0;
  const MonitorState state = monitor_state();
  state.windows().set(game_call<GameFn::list_append>(state.windows().get(), window));
  game_call<GameFn::monitor_redraw>();
  return window;
}

void monitor_window_destroy(std::uint32_t address) {
  if (!monitor_set_up()) return;
  const MonitorWindow window(address);
  for_each_listed(window.entries().get(),
                  [](std::uint32_t entry) { game_call<GameFn::monitor_entry_free>(entry); });
  game_call<GameFn::list_destroy>(window.entries().get(), 0u);
  window.entries().set(0);
  const MonitorState state = monitor_state();
  state.windows().set(game_call<GameFn::list_remove>(state.windows().get(), address));
  monitor_free(address);
}

// A minimized window is hit on its bar, any other inside its frame, frame
// lines included; of several, the top-most.
std::uint32_t monitor_window_at_mouse() {
  if (!monitor_set_up()) return 0;
  const MonitorMouse mouse = MonitorMouse::current();
  const std::int32_t column = mouse.column();
  const std::int32_t row = mouse.row();
  std::uint32_t hit = 0;
  for (std::uint32_t node = monitor_state().windows().get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    const MonitorWindow window(rd32(node + kListNodeData));
    const bool inside =
        window.minimized().get() != 0
            ? row == window.bar_row().get() && window.bar_column().get() <= column &&
                  column <= window.bar_column().get() + window.bar_length().get()
            : window.x().get() <= column && column <= window.x().get() + window.w().get() &&
                  window.y().get() <= row && row <= window.y().get() + window.h().get();
    if (inside) hit = window.address();
  }
  return hit;
}

void monitor_window_visible_rect(std::uint32_t address, std::uint32_t rect) {
  const MonitorWindow window(address);
  const std::int32_t x = window.x().get();
  const std::int32_t y = window.y().get();
  const std::int32_t w = window.w().get();
  const std::int32_t h = window.h().get();
  wr32(rect, static_cast<std::uint32_t>(std::max(x, 0)));
  wr32(rect + 4, static_cast<std::uint32_t>(std::max(y, 0)));
  wr32(rect + 8, static_cast<std::uint32_t>(x + w > kScreenColumns ? kScreenColumns - x : w));
  wr32(rect + 12, static_cast<std::uint32_t>(y + h > kScreenRows ? kScreenRows - y : h));
}

void monitor_window_draw_frame(std::uint32_t address, std::uint32_t active) {
  if (!monitor_set_up()) return;
  const MonitorWindow window(address);
  if (window.minimized().get() != 0)
    draw_minimized_bar(window);
  else
    draw_framed(window, active);
}

void monitor_draw_background() {
  for (std::uint32_t cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    const std::uint32_t at = kMonochromeTextPage + cell * kTextCellBytes;
    wr8(at, cell < kTextColumns ? kMenuBarBlock : kBackgroundShade);
    wr8(at + 1, kNormalVideo);
  }
  set_monitor_drawing_attribute(kReverseVideo);
  game_call<GameFn::debug_monitor_put_text>(kMonitorTagColumn, 0, kMonitorTag);
}

// Every window bottom to top as inactive, the top-most once more as the
// active one unless it is minimized, and the menu bar over all.
void monitor_redraw() {
  if (!monitor_set_up()) return;
  game_call<GameFn::monitor_draw_background>();
  wr32(kMinimizedBarColumn, kFirstBarColumn);
  wr32(kMinimizedBarRow, kLastRow);
  std::uint32_t top = 0;
  for_each_listed(monitor_state().windows().get(), [&top](std::uint32_t address) {
    const MonitorWindow window(address);
    draw_window_of_its_kind(window, 0);
    window.active().set(0);
    top = address;
  });
  if (top != 0 && MonitorWindow(top).minimized().get() == 0) {
    MonitorWindow(top).active().set(1);
    draw_window_of_its_kind(MonitorWindow(top), 1);
  }
  game_call<GameFn::debug_monitor_draw_menu_bar>();
}
