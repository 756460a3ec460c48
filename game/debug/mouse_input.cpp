#include "game/debug/mouse_input.h"

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/records/game_clock.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The query's button flags.
constexpr std::uint32_t kLeftButtonFlag = 1;
constexpr std::uint32_t kRightButtonFlag = 2;
constexpr std::uint32_t kBothButtonFlags = kLeftButtonFlag | kRightButtonFlag;
// The buttons-held word with both buttons down.
constexpr std::uint32_t kBothButtonsHeld = 3;

constexpr std::int32_t kInitialMouseX = 320;
constexpr std::int32_t kInitialMouseY = 240;
constexpr std::uint32_t kMouseInputMaxX = 639;
constexpr std::uint32_t kMouseInputMaxY = 479;

// A second click completes a double click when it comes more than this many
// game-clock units after the last poll that saw the first, and fewer than
// kDoubleClickLatest.
constexpr std::uint32_t kDoubleClickEarliest = 24;
constexpr std::uint32_t kDoubleClickLatest = 90;

constexpr unsigned kReleaseWaitPolls = 500;

// What one press or release query answers: a 16-bit count and the position
// and time of the last press or release it counted.
struct ButtonQuery {
  std::uint32_t count;
  std::uint32_t x, y, time;
};

template <GameFn Query>
ButtonQuery query_button_counts(std::uint32_t flags) {
  const GuestFrame outputs(12);
  const std::uint32_t x = outputs.address();
  const std::uint32_t y = x + 4;
  const std::uint32_t time = x + 8;
  const std::uint32_t count = game_call<Query>(flags, x, y, time) & 0xFFFFu;
  return {count, rd16(x), rd16(y), rd32(time)};
}

void clear_counts(const MouseInput& input) {
  input.left_presses().set(0);
  input.left_releases().set(0);
  input.right_presses().set(0);
  input.right_releases().set(0);
}

std::int32_t release_count(std::uint32_t flags) {
  return static_cast<std::int32_t>(query_button_counts<GameFn::mouse_button_releases>(flags).count);
}

// The double-click rule for a click (or a button held) at `time`; the
// comparisons are unsigned, as the clock's arithmetic wraps.
void take_click(const MouseInput& input, std::uint32_t time) {
  const std::uint32_t last = input.click_time().get();
  const bool in_window = time > last + kDoubleClickEarliest && time < last + kDoubleClickLatest;
  if (input.armed().get() == 0) {
    input.armed().set(1);
  } else if (in_window) {
    input.double_click().set(1);
    input.armed().set(0);
  } else {
    input.double_click().set(0);
    input.armed().set(1);
  }
}

}  // namespace

void mouse_input_init(std::uint32_t record) {
  const MouseInput input(record);
  input.x().set(kInitialMouseX);
  input.y().set(kInitialMouseY);
  input.buttons().set(0);
  input.active().set(0);
  input.double_click().set(0);
  input.cursor_visible().set(1);
  input.set_up().set(1);
  clear_counts(input);
  game_call<GameFn::mouse_input_show_cursor>(record);
  game_call<GameFn::mouse_set_x_range>(0u, kMouseInputMaxX);
  game_call<GameFn::mouse_set_y_range>(0u, kMouseInputMaxY);
}

void mouse_input_read(std::uint32_t record) {
  const MouseInput input(record);
  input.active().set(0);

  const ButtonQuery left = query_button_counts<GameFn::mouse_button_presses>(kLeftButtonFlag);
  const ButtonQuery right = query_button_counts<GameFn::mouse_button_presses>(kRightButtonFlag);
  // Press times compare signed; equal times keep the left press.
  const bool right_is_latest =
      right.count != 0 && (left.count == 0 || static_cast<std::int32_t>(right.time) >
                                                  static_cast<std::int32_t>(left.time));
  const ButtonQuery& latest = right_is_latest ? right : left;

  input.left_releases().set(release_count(kLeftButtonFlag));
  input.left_presses().set(static_cast<std::int32_t>(left.count));
  input.right_releases().set(release_count(kRightButtonFlag));
  input.right_presses().set(static_cast<std::int32_t>(right.count));

  if (rd32(kButtonsHeld) == kBothButtonsHeld && kMonitorRunning.get() == 0)
    game_call<GameFn::debug_monitor_run>();
  input.buttons().set(rd32(kButtonsHeld));

  const bool pressed = left.count + right.count != 0;
  if (pressed) {
    input.x().set(static_cast<std::int32_t>(latest.x));
    input.y().set(static_cast<std::int32_t>(latest.y));
    if (input.buttons().get() == 0) input.buttons().set(1);
  } else {
    input.x().set(static_cast<std::int32_t>(rd32(kCursorX)));
    input.y().set(static_cast<std::int32_t>(rd32(kCursorY)));
  }
  input.cursor_visible().set(static_cast<std::uint8_t>(game_call<GameFn::mouse_cursor_visible>()));
  if (!pressed && input.buttons().get() == 0) return;

  input.active().set(1);
  // A button merely held is timed as the last poll that saw it.
  take_click(input, pressed ? latest.time : input.click_time().get());
  input.click_time().set(rd32(kGameClock));
}

void mouse_input_flush_clicks(std::uint32_t record) {
  const MouseInput input(record);
  query_button_counts<GameFn::mouse_button_presses>(kBothButtonFlags);
  query_button_counts<GameFn::mouse_button_presses>(kBothButtonFlags);
  input.buttons().set(0);
  input.active().set(0);
  input.armed().set(0);
  input.click_time().set(0);
  clear_counts(input);
}

// Gives up after kReleaseWaitPolls queries, so that a stuck button cannot
// hold the game.
void mouse_wait_released(std::uint32_t record) {
  for (unsigned poll = 0; poll < kReleaseWaitPolls; ++poll) {
    const ButtonQuery pending = query_button_counts<GameFn::mouse_button_presses>(kBothButtonFlags);
    if (rd32(kButtonsHeld) == 0 && pending.count == 0) break;
    rt_poll_if_requested();
  }
  game_call<GameFn::mouse_input_flush_clicks>(record);
}

void mouse_input_apply(std::uint32_t record) {
  const MouseInput input(record);
  game_call<GameFn::mouse_set_position>(static_cast<std::uint32_t>(input.x().get()) & 0xFFFFu,
                                        static_cast<std::uint32_t>(input.y().get()) & 0xFFFFu);
  if (input.cursor_visible().get() != 0) {
    game_call<GameFn::show_mouse_cursor>();
  } else {
    game_call<GameFn::hide_mouse_cursor>();
  }
}

void mouse_input_show_cursor(std::uint32_t record) {
  MouseInput(record).cursor_visible().set(1);
  game_call<GameFn::show_mouse_cursor>();
}

void mouse_input_hide_cursor(std::uint32_t record) {
  MouseInput(record).cursor_visible().set(0);
  game_call<GameFn::hide_mouse_cursor>();
}
