#include "game/debug/monitor_window_operations.h"

#include <algorithm>
#include <utility>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// A zoomed window fills the screen below the menu bar; a dragged one stays
// there too.
constexpr std::int32_t kZoomedX = 0;
constexpr std::int32_t kZoomedY = 1;
constexpr std::int32_t kZoomedW = 79;
constexpr std::int32_t kZoomedH = 23;
constexpr std::int32_t kLowestRow = 1;
constexpr std::int32_t kRightEdge = 79;
constexpr std::int32_t kBottomEdge = 24;
// A resize reaches one column further right than a move.
constexpr std::int32_t kResizeRightEdge = 80;
constexpr std::int32_t kSmallestDraggedW = 8;
constexpr std::int32_t kSmallestDraggedH = 2;

// The question asked before an edited window closes (game data).
constexpr std::uint32_t kStoreEditsQuestion = 0x4F2E5B;
constexpr std::uint32_t kConsolePageFreeLine = 1120;

void redraw() { game_call<GameFn::monitor_redraw>(); }

void store_window_list(std::uint32_t head) { monitor_state().windows().set(head); }

// Takes the window out of the stack and puts it back with `Insert` (at the
// top or the bottom), then redraws; an empty stack is left alone.
template <GameFn Insert>
void restack(std::uint32_t window) {
  const std::uint32_t head = monitor_state().windows().get();
  if (head == 0) return;
  const std::uint32_t rest = game_call<GameFn::list_remove>(head, window);
  store_window_list(game_call<Insert>(rest, window));
  redraw();
}

// Follows the mouse while a button is held: `place` sets the window's fields
// from the mouse each pass and answers the pair it changed, which redraws
// the screen when it differs from the last pass's (the first pass always
// differs from the (0, 0) it starts with).
template <typename Place>
void drag(Place place) {
  const MonitorMouse mouse = MonitorMouse::current();
  std::pair<std::int32_t, std::int32_t> last{0, 0};
  while (mouse.buttons_held().get() != 0) {
    const auto now = place(mouse);
    if (now != last) redraw();
    last = now;
    rt_poll_while_waiting();
    game_call<GameFn::debug_monitor_track_mouse>();
  }
}

}  // namespace

void monitor_window_to_front(std::uint32_t window) { restack<GameFn::list_append>(window); }

void monitor_window_to_back(std::uint32_t window) { restack<GameFn::list_push>(window); }

void monitor_window_cycle() {
  const std::uint32_t head = monitor_state().windows().get();
  if (head == 0) return;
  const std::uint32_t bottom = rd32(head + kListNodeData);
  const std::uint32_t rest = game_call<GameFn::list_remove>(head, bottom);
  store_window_list(game_call<GameFn::list_append>(rest, bottom));
  redraw();
}

void monitor_window_minimize(std::uint32_t window) {
  MonitorWindow(window).minimized().set(1);
  game_call<GameFn::monitor_window_to_back>(window);
  redraw();
}

// A minimized window comes back with its old place and size.
void monitor_window_zoom(std::uint32_t address) {
  const MonitorWindow window(address);
  if (window.minimized().get() != 0) {
    window.minimized().set(0);
  } else {
    window.x().set(kZoomedX);
    window.y().set(kZoomedY);
    window.w().set(kZoomedW);
    window.h().set(kZoomedH);
  }
  redraw();
}

void monitor_window_activate(std::uint32_t address) {
  const MonitorWindow window(address);
  if (window.active().get() == 0) {
    game_call<GameFn::monitor_window_to_front>(address);
  } else if (window.kind().get() == MonitorWindowKind::whole) {
    game_call<GameFn::debug_monitor_draw_window>(address, 1u);
  } else {
    game_call<GameFn::monitor_window_draw_frame>(address, 1u);
  }
}

void monitor_window_move_drag(std::uint32_t address) {
  const MonitorWindow window(address);
  game_call<GameFn::debug_monitor_track_mouse>();
  const std::int32_t grab = MonitorMouse::current().column() - window.x().get();
  drag([&window, grab](const MonitorMouse& mouse) {
    const std::int32_t w = window.w().get();
    const std::int32_t h = window.h().get();
    std::int32_t x = std::max(mouse.column() - grab, 0);
    std::int32_t y = std::max(mouse.row(), kLowestRow);
    if (x + w > kRightEdge) x = kRightEdge - w;
    if (y + h > kBottomEdge) y = kBottomEdge - h;
    window.x().set(x);
    window.y().set(y);
    return std::pair{x, y};
  });
}

// Resizing may make a window smaller than a new window can be.
void monitor_window_resize_drag(std::uint32_t address) {
  const MonitorWindow window(address);
  game_call<GameFn::debug_monitor_track_mouse>();
  drag([&window](const MonitorMouse& mouse) {
    const std::int32_t w =
        std::max(std::min(mouse.column(), kResizeRightEdge) - window.x().get(), kSmallestDraggedW);
    const std::int32_t h =
        std::max(std::min(mouse.row(), kBottomEdge) - window.y().get(), kSmallestDraggedH);
    window.w().set(w);
    window.h().set(h);
    return std::pair{w, h};
  });
}

// An edited window asks whether its edits go into memory first. Closing the
// console window gives back its page: later prints go to the screen.
void monitor_window_close(std::uint32_t address) {
  if (MonitorWindow(address).edited().get() != 0) {
    GuestFrame answer(4);
    wr32(answer.address(), 0);
    game_call<GameFn::debug_monitor_question_box>(kStoreEditsQuestion, answer.address());
    if (rd8(answer.address()) != 0) game_call<GameFn::monitor_entries_store>(address);
  }
  game_call<GameFn::monitor_window_destroy>(address);
  if (address == rd32(kDebugConsoleWindow)) {
    wr32(kDebugConsoleWindow, 0);
    monitor_free(rd32(kDebugPageOverride), kConsolePageFreeLine);
    wr32(kDebugPageOverride, 0);
  }
  redraw();
}
