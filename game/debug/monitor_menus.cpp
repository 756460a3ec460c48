#include "game/debug/monitor_menus.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_text_cells.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Menu names stand on the bar from column 1 on, three columns apart; the
// bar shows none that would start at kMenuBarEnd or further right.
constexpr std::int32_t kFirstMenuColumn = 1;
constexpr std::int32_t kMenuGap = 3;
constexpr std::int32_t kMenuBarEnd = 61;
constexpr std::int32_t kMenuBarRow = 0;
// A drop-down box's top edge; its items from the row below on.
constexpr std::int32_t kMenuBoxTopRow = 1;
constexpr std::int32_t kFirstItemRow = 2;

// What `free_item` names to `mem_free` (the source file is game data).
constexpr std::uint32_t kFreeItemSourceFile = 0x4F3042;
constexpr std::uint32_t kFreeItemSourceLine = 2446;

std::int32_t menu_name_length(const MonitorMenuItem& item) {
  return static_cast<std::int32_t>(item.name_length().get());
}

bool is_menu_separator(const MonitorMenuItem& item) {
  return rd8(item.name()) == MonitorMenuItem::kSeparatorMark;
}

// Calls a menu's or an item's command, when it has one, with its record.
void run_command(const MonitorMenuItem& item) {
  const std::uint32_t handler = item.handler().get();
  if (handler != 0) game_call_address(handler, item.address());
}

}  // namespace

void debug_monitor_draw_menu_bar() {
  if (rd32(kMonitorMenus) == 0 || !monitor_set_up()) return;
  set_monitor_drawing_attribute(kReverseVideo);
  std::int32_t column = kFirstMenuColumn;
  for (std::uint32_t node = rd32(kMonitorMenus); node != 0 && column < kMenuBarEnd;
       node = rd32(node + kListNodeNext)) {
    const MonitorMenuItem menu(rd32(node + kListNodeData));
    game_call<GameFn::debug_monitor_put_text>(column, kMenuBarRow, menu.name());
    column += menu_name_length(menu) + kMenuGap;
  }
}

// The box spans columns m to m + w and rows 1 to n + 2 for n items whose
// longest name has L characters: w = L + 2, and the height value n + 1.
void debug_monitor_draw_menu_box(std::uint32_t address, std::int32_t m, std::uint32_t width,
                                 std::uint32_t height) {
  namespace glyph = monitor_glyph;
  const MonitorMenuItem menu(address);
  std::int32_t longest = 0;
  std::int32_t count = 0;
  for_each_listed(menu.items().get(), [&](std::uint32_t item) {
    longest = std::max(longest, menu_name_length(MonitorMenuItem(item)));
    ++count;
  });
  const std::int32_t w = longest + 2;
  wr32(width, static_cast<std::uint32_t>(w));
  wr32(height, static_cast<std::uint32_t>(count + 1));

  set_monitor_drawing_attribute(kReverseVideo);
  const std::int32_t bottom = kFirstItemRow + count;
  put_monitor_glyph_run(m, kMenuBoxTopRow, glyph::kHorizontal, w);
  put_monitor_glyph(m, kMenuBoxTopRow, glyph::kTopLeft);
  put_monitor_glyph(m + w, kMenuBoxTopRow, glyph::kTopRight);
  for (std::int32_t row = kFirstItemRow; row < bottom; ++row) {
    game_call<GameFn::debug_monitor_put_run>(m, row, std::uint32_t{' '}, w);
    put_monitor_glyph(m, row, glyph::kVertical);
    put_monitor_glyph(m + w, row, glyph::kVertical);
  }
  put_monitor_glyph_run(m, bottom, glyph::kHorizontal, w);
  put_monitor_glyph(m, bottom, glyph::kBottomLeft);
  put_monitor_glyph(m + w, bottom, glyph::kBottomRight);

  std::int32_t row = kFirstItemRow;
  for_each_listed(menu.items().get(), [&](std::uint32_t address_of_item) {
    const MonitorMenuItem item(address_of_item);
    if (is_menu_separator(item)) {
      put_monitor_glyph_run(m, row, glyph::kHorizontal, w);
      put_monitor_glyph(m, row, glyph::kRightBracket);
      put_monitor_glyph(m + w, row, glyph::kLeftBracket);
    } else {
      game_call<GameFn::debug_monitor_put_text>(m + 1, row, item.name());
    }
    ++row;
  });
}

// After the click that opened it is let go, the box waits for a press: one
// outside its items closes it, one on a separator is ignored, one on an
// item shows the item in normal video and runs its command.
void debug_monitor_run_menu(std::uint32_t address, std::int32_t m) {
  const MonitorMenuItem menu(address);
  std::int32_t w = 0;
  std::int32_t h = 0;
  {
    GuestFrame size(8);
    game_call<GameFn::debug_monitor_draw_menu_box>(address, m, size.address(), size.address() + 4);
    w = rds32(size.address());
    h = rds32(size.address() + 4);
  }
  monitor_wait_buttons_released();
  const MonitorMouse mouse = MonitorMouse::current();
  for (;;) {
    game_call<GameFn::debug_monitor_track_mouse>();
    if (mouse.activity().get() == 0) {
      rt_poll_while_waiting();
      continue;
    }
    const std::int32_t column = mouse.column();
    const std::int32_t row = mouse.row();
    if (column < m || column > m + w || row < kFirstItemRow || row > h + kFirstItemRow) return;
    const std::uint32_t node = game_call<GameFn::list_nth>(menu.items().get(), row - kFirstItemRow);
    if (node == 0) return;
    set_monitor_drawing_attribute(kNormalVideo);
    const MonitorMenuItem item(rd32(node + kListNodeData));
    if (is_menu_separator(item)) {
      rt_poll_while_waiting();
      continue;
    }
    game_call<GameFn::debug_monitor_put_text>(m + 1, row, item.name());
    run_command(item);
    return;
  }
}

// The bar is hit from a name's first column to the column after its last;
// unlike the drawing, names past the bar's end can be hit.
void debug_monitor_menu_bar_click(std::int32_t k) {
  std::int32_t column = kFirstMenuColumn;
  for (std::uint32_t node = rd32(kMonitorMenus); node != 0; node = rd32(node + kListNodeNext)) {
    const MonitorMenuItem menu(rd32(node + kListNodeData));
    if (column <= k && k <= column + menu_name_length(menu)) {
      set_monitor_drawing_attribute(kNormalVideo);
      game_call<GameFn::debug_monitor_put_text>(column, kMenuBarRow, menu.name());
      run_command(menu);
      if (menu.items().get() != 0)
        game_call<GameFn::debug_monitor_run_menu>(menu.address(), column);
      break;
    }
    column += menu_name_length(menu) + kMenuGap;
  }
  monitor_wait_buttons_released();
  game_call<GameFn::monitor_redraw>();
}

void debug_monitor_free_item(std::uint32_t address) {
  const MonitorMenuItem item(address);
  item.handler().set(0);
  if (item.items().get() != 0) {
    game_call<GameFn::list_destroy>(item.items().get(),
                                    guest_address_of(GameFn::debug_monitor_free_item));
    item.items().set(0);
  }
  game_call<GameFn::mem_free>(address, kFreeItemSourceFile, kFreeItemSourceLine);
}
