#include "game/debug/monitor_run_loop.h"

#include <algorithm>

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

namespace {

// How the loop ends: through the menu bar's right end, or by a key while
// the console window is on top.
constexpr std::uint32_t kLeftByMenuBar = 1;
constexpr std::uint32_t kLeftByKey = 256;
// A click on the menu bar right of this column leaves the monitor.
constexpr std::int32_t kLastMenuColumn = 72;
constexpr std::int32_t kMonitorMenuBarRow = 0;

constexpr std::int32_t kLargestPercent = 100;
// The scroll bars' argument of the drag.
constexpr std::uint32_t kHorizontalScrollBar = 1;
constexpr std::uint32_t kVerticalScrollBar = 2;

struct Cell {
  std::int32_t column, row;
  bool operator==(const Cell&) const = default;
};

// The window's frame as the earlier tests of the same click left it.
struct FrameNow {
  std::int32_t x, y, w, h;
  explicit FrameNow(const MonitorWindow& window)
      : x(window.x().get()), y(window.y().get()), w(window.w().get()), h(window.h().get()) {}
};

// Moves a scroll percent one step and shows the window's new state.
void step_scroll(const MonitorWindow& window, GuestField<std::int32_t> percent, std::int32_t step) {
  percent.set(std::clamp(percent.get() + step, 0, kLargestPercent));
  game_call<GameFn::debug_monitor_scroll_state>(window.address());
  game_call<GameFn::monitor_window_activate>(window.address());
}

bool takes_scroll_drags(const MonitorWindow& window) {
  return window.active().get() != 0 && window.kind().get() != MonitorWindowKind::whole;
}

// A click on the current window: each test of the frame in turn, on the
// window as the earlier ones left it; false when the close box closed it.
bool click_on_window(const MonitorWindow& window, Cell cell, bool double_click) {
  const auto [column, row] = cell;
  if (const FrameNow f(window);
      column == f.x + f.w && row > f.y + 3 && row < f.y + f.h - 2 && takes_scroll_drags(window))
    game_call<GameFn::debug_monitor_drag_scroll>(window.address(), kVerticalScrollBar);
  if (const FrameNow f(window);
      row == f.y + f.h && column > f.x + 3 && column < f.x + f.w - 3 && takes_scroll_drags(window))
    game_call<GameFn::debug_monitor_drag_scroll>(window.address(), kHorizontalScrollBar);
  if (const FrameNow f(window); cell == Cell{f.x + f.w, f.y + 1})
    step_scroll(window, window.vertical_percent(), -1);
  if (const FrameNow f(window); cell == Cell{f.x + f.w, f.y + f.h - 1})
    step_scroll(window, window.vertical_percent(), 1);
  if (const FrameNow f(window); cell == Cell{f.x + 1, f.y + f.h})
    step_scroll(window, window.horizontal_percent(), -1);
  if (const FrameNow f(window); cell == Cell{f.x + f.w - 2, f.y + f.h})
    step_scroll(window, window.horizontal_percent(), 1);
  if (const FrameNow f(window);
      cell == Cell{f.x + 2, f.y} && window.kind().get() == MonitorWindowKind::entries) {
    game_call<GameFn::monitor_window_close>(window.address());
    return false;
  }
  if (const FrameNow f(window); cell == Cell{f.x + f.w - 2, f.y})
    game_call<GameFn::monitor_window_zoom>(window.address());
  if (const FrameNow f(window); cell == Cell{f.x + f.w - 3, f.y})
    game_call<GameFn::monitor_window_minimize>(window.address());
  if (const FrameNow f(window);
      cell == Cell{f.x + f.w - 1, f.y + f.h} || cell == Cell{f.x + f.w, f.y + f.h})
    game_call<GameFn::monitor_window_resize_drag>(window.address());
  if (const FrameNow f(window); row == f.y && column > f.x + 2 && column < f.x + f.w - 2)
    game_call<GameFn::monitor_window_move_drag>(window.address());
  const std::uint32_t entry = game_call<GameFn::monitor_entry_at_mouse>(window.address());
  if (entry != 0) {
    game_call<GameFn::debug_monitor_flash_entry>(window.address(), entry);
    if (double_click) game_call<GameFn::debug_monitor_edit_entry>(window.address(), entry);
  }
  return true;
}

bool on_minimized_bar(const MonitorWindow& window, Cell cell) {
  const std::int32_t start = window.bar_column().get();
  return cell.row == window.bar_row().get() && start <= cell.column &&
         cell.column <= start + window.bar_length().get();
}

// The loop's state over one run.
class MonitorRun {
 public:
  explicit MonitorRun(std::uint32_t current) : current_(current) {}

  std::uint32_t quit() const { return quit_; }

  void click(const MonitorMouse& mouse) {
    const Cell cell{mouse.column(), mouse.row()};
    const std::uint32_t hit = game_call<GameFn::monitor_window_at_mouse>();
    if (hit == 0) {
      if (cell.row != kMonitorMenuBarRow) return;
      game_call<GameFn::debug_monitor_menu_bar_click>(cell.column);
      if (cell.column > kLastMenuColumn) quit_ = kLeftByMenuBar;
      return;
    }
    const MonitorWindow window(hit);
    if (hit != current_) {
      // Only brought forward: the next click acts on it.
      game_call<GameFn::monitor_window_to_front>(hit);
      current_ = hit;
      if (window.minimized().get() != 0) game_call<GameFn::monitor_window_zoom>(hit);
      monitor_wait_buttons_released();
    } else if (window.minimized().get() != 0) {
      if (!on_minimized_bar(window, cell)) return;
      game_call<GameFn::monitor_window_zoom>(hit);
      monitor_wait_buttons_released();
    } else if (!click_on_window(window, cell, mouse.double_click().get() != 0)) {
      // Its record is gone: no later click may take a new window made at
      // the same address for it.
      current_ = 0;
    }
  }

  void key(std::uint32_t character) {
    if (character == 0 || quit_ != 0) return;
    const std::uint32_t console = rd32(kDebugConsoleWindow);
    if (console != 0 && MonitorWindow(console).active().get() != 0) quit_ = kLeftByKey;
  }

 private:
  std::uint32_t current_;
  std::uint32_t quit_ = 0;
};

}  // namespace

std::uint32_t debug_monitor_run() {
  if (!monitor_set_up()) return 0;
  const std::uint32_t top = monitor_top_window();
  if (top == 0) return 0;
  kMonitorRunning.set(1);
  const MonitorMouse mouse = MonitorMouse::current();
  game_call<GameFn::mouse_input_init>(mouse.address());
  game_call<GameFn::mouse_wait_released>(mouse.address());
  game_call<GameFn::hide_mouse_cursor>();

  MonitorRun run(top);
  for (;;) {
    game_call<GameFn::debug_monitor_track_mouse>();
    if (mouse.activity().get() != 0) run.click(mouse);
    run.key(game_call<GameFn::key_poll_char>());
    if (run.quit() != 0) break;
    rt_poll_while_waiting();
  }
  game_call<GameFn::show_mouse_cursor>();
  kMonitorRunning.set(0);
  return run.quit();
}

// An entry's span runs from its first column to the cell after its text,
// kept inside the window's columns; the clipped right frame column never
// counts, and an entry on a row that the view does not show is never hit.
std::uint32_t monitor_entry_at_mouse(std::uint32_t address) {
  const MonitorWindow window(address);
  const MonitorMouse mouse = MonitorMouse::current();
  const std::int32_t column = mouse.column();
  const std::int32_t row = mouse.row();
  const std::int32_t x = window.x().get();
  const std::int32_t right = x + window.w().get();
  std::uint32_t hit = 0;
  for (std::uint32_t node = window.entries().get(); node != 0 && hit == 0;
       node = rd32(node + kListNodeNext)) {
    const MonitorEntry entry(rd32(node + kListNodeData));
    std::int32_t start = entry.column().get() + x - window.column_offset().get();
    const std::int32_t entry_row = entry.row().get() + window.y().get() - window.row_offset().get();
    std::int32_t end = start + entry.label_width().get();
    if (entry.text().get() != 0)
      end += static_cast<std::int32_t>(guest_text_length(entry.text().get()));
    if (start < x) {
      end -= x - start;
      start = x;
    }
    end = std::min(end, right);
    const MonitorRect visible = monitor_visible_rect(address);
    if (column == visible.x + visible.w) return 0;
    if (row == entry_row && start <= column && column <= end &&
        window.shows_content_row(entry.row().get()))
      hit = entry.address();
  }
  return hit;
}
