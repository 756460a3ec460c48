/*
 * Runs the monitor's modal dialogs as loops that read mouse and keyboard until the user confirms
 * (1) or cancels (0). Each pass tracks the mouse first, because the mouse record then tells
 * whether a click has to be looked up in the top-most window. The query box builds and shows a
 * window, lets the text entry run over it, and closes it once the answer is in. Typed text stays
 * in a guest buffer and reaches the caller's memory only on confirmation.
 */
#include "game/debug/monitor_dialogs.h"

#include <algorithm>
#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/monitor_entries.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_text_cells.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kTextEntryEnter = 13;
constexpr std::uint32_t kTextEntryEscape = 27;
constexpr std::uint32_t kTextEntryBackspace = 8;
constexpr std::uint32_t kFirstTypedCharacter = 0x20;
constexpr std::uint32_t kLastTypedCharacter = 0x7E;

// A pressed button shows in normal video this long before it answers.
constexpr std::uint32_t kButtonFlashMilliseconds = 50;

// The text entry's own buffer, its empty places and its cursor.
constexpr std::int32_t kEntryBufferBytes = 80;
constexpr std::uint8_t kEmptyPlace = '.';
constexpr std::uint8_t kCursorBlock = 0xFE;
constexpr std::uint8_t kEntryAttribute = 0x87;

// The query box (texts of the game's data) and where its parts stand.
constexpr std::uint32_t kQueryTitle = 0x4F2EEC;
constexpr std::uint32_t kQueryConfirmButton = 0x4F2EF0;
constexpr std::uint32_t kQueryCancelButton = 0x4F2EF7;
constexpr std::int32_t kQueryRowsBesideText = 8;
constexpr std::int32_t kFieldRowsBelowText = 4;
constexpr std::int32_t kQueryButtonRowsBelowText = 6;
constexpr std::int32_t kQueryCentre = 20;

// The answer of a click: the top-most window's button under the mouse,
// redrawn in normal video; 0 also when no window is left. None for a click
// anywhere else.
std::optional<std::uint32_t> clicked_answer() {
  // An empty optional keeps the caller's loop waiting, while 0 ends it as cancelled, so no dialog
  // goes on waiting once there is no window left to click.
  const std::uint32_t window = monitor_top_window();
  if (window == 0) return 0u;
  const std::uint32_t entry = game_call<GameFn::monitor_entry_at_mouse>(window);
  if (entry == 0) return std::nullopt;
  // Entries are created with button code 0, so a click on a piece of the box's text ends here and
  // the wait goes on.
  const std::int32_t code = MonitorEntry(entry).button().get();
  if (code != kConfirmButton && code != kCancelButton) return std::nullopt;
  set_monitor_drawing_attribute(kNormalVideo);
  game_call<GameFn::debug_monitor_draw_entry>(window, entry, 0u);
  game_call<GameFn::delay>(kButtonFlashMilliseconds);
  return code == kConfirmButton ? 1u : 0u;
}

void put_cell(std::int32_t column, std::int32_t row, std::uint8_t character,
              std::uint8_t attribute) {
  set_monitor_drawing_attribute(attribute);
  game_call<GameFn::debug_monitor_put_char>(column, row, std::uint32_t{character});
}

}  // namespace

std::uint32_t debug_monitor_wait_answer() {
  const MonitorMouse mouse = MonitorMouse::current();
  for (;;) {
    game_call<GameFn::debug_monitor_track_mouse>();
    if (mouse.activity().get() != 0) {
      if (const auto answer = clicked_answer()) return *answer;
    }
    const std::uint32_t key = game_call<GameFn::key_poll_char>();
    if (key == kTextEntryEnter) return 1;
    if (key == kTextEntryEscape) return 0;
    rt_poll_while_waiting();
  }
}

// A size beyond the entry's own buffer is taken as the buffer's size, and a
// default text that does not fit is cut.
std::uint32_t debug_monitor_edit_text(std::int32_t x, std::int32_t y, std::uint32_t default_text,
                                      std::uint32_t result, std::int32_t n) {
  // An n of 0 or less counts as 1, which leaves room for no character; 10 gives 9 characters and a
  // NUL, 200 gives 79.
  const std::int32_t size = std::clamp(n, 1, kEntryBufferBytes);
  const auto room = static_cast<std::uint32_t>(size - 1);
  GuestFrame frame(kEntryBufferBytes);
  const std::uint32_t buffer = frame.address();
  game_call<GameFn::memset>(buffer, std::uint32_t{kEmptyPlace}, room);
  wr8(buffer + room, 0);
  set_monitor_drawing_attribute(kNormalVideo);
  game_call<GameFn::debug_monitor_put_text>(x, y, buffer);
  std::uint32_t length = 0;
  if (default_text != 0) {
    copy_guest_text_bounded(buffer, default_text, room + 1);
    length = guest_text_length(buffer);
    game_call<GameFn::debug_monitor_put_text>(x, y, buffer);
  }

  const MonitorMouse mouse = MonitorMouse::current();
  std::optional<std::uint32_t> answer;
  while (!answer) {
    game_call<GameFn::debug_monitor_track_mouse>();
    const std::int32_t cursor = x + static_cast<std::int32_t>(length);
    put_cell(cursor, y, kCursorBlock, kEntryAttribute);
    const std::uint32_t key = game_call<GameFn::key_poll_char>();
    if (key >= kFirstTypedCharacter && key <= kLastTypedCharacter) {
      // The NUL goes one place past the new character, at index `room` at most, so the write stays
      // inside the buffer. A character typed into a full field is dropped.
      if (length < room) {
        put_cell(cursor, y, static_cast<std::uint8_t>(key), kNormalVideo);
        wr8(buffer + length, static_cast<std::uint8_t>(key));
        wr8(buffer + length + 1, 0);
        ++length;
      }
    } else if (key == kTextEntryEnter) {
      answer = 1;
    } else if (key == kTextEntryEscape) {
      answer = 0;
    } else if (key == kTextEntryBackspace && length != 0) {
      // The dot replaces the cursor block; the next pass draws the block over the removed
      // character.
      put_cell(cursor, y, kEmptyPlace, kNormalVideo);
      --length;
      wr8(buffer + length, 0);
    }
    // The key is handled before the click here, the reverse of debug_monitor_wait_answer, so
    // Escape wins over a click on the confirm button in the same pass.
    if (!answer && mouse.activity().get() != 0) answer = clicked_answer();
    if (!answer) rt_poll_while_waiting();
  }
  // Cancelling leaves `result` untouched. The copy runs to the NUL, so `result` must have space
  // for `size` bytes.
  if (*answer != 0) game_call<GameFn::strcpy>(result, buffer);
  return *answer;
}

std::uint32_t debug_monitor_query_box(std::uint32_t prompt, std::uint32_t default_text,
                                      std::uint32_t result, std::int32_t n) {
  if (!monitor_set_up()) return 0;
  constexpr GameFn kCaller = GameFn::debug_monitor_query_box;
  // The height comes from the prompt's length before it is cut: 65 characters give 65 / 30 + 8 =
  // 10 rows.
  const std::int32_t h =
      static_cast<std::int32_t>(guest_text_length(prompt) / kBoxPieceCharacters) +
      kQueryRowsBesideText;
  const std::uint32_t window = make_box_window(kCaller, h, kQueryTitle);
  const std::int32_t lines = add_text_pieces(kCaller, window, prompt, false);
  add_box_button(kCaller, window, kBoxConfirmColumn, lines + kQueryButtonRowsBelowText,
                 kQueryConfirmButton, kConfirmButton);
  add_box_button(kCaller, window, kBoxCancelColumn, lines + kQueryButtonRowsBelowText,
                 kQueryCancelButton, kCancelButton);
  // The window has to be listed and drawn before the text entry starts: the entry writes its cells
  // over it, and clicks are looked up in the top-most window.
  show_box_window(window);
  set_monitor_drawing_attribute(kNormalVideo);
  const MonitorWindow box(window);
  // The field starts n / 2 columns left of the centre: n = 16 puts it at the window's x + 12, and
  // a prompt of two pieces at its y + 6.
  const std::uint32_t answer = game_call<GameFn::debug_monitor_edit_text>(
      box.x().get() + kQueryCentre - n / 2, box.y().get() + lines + kFieldRowsBelowText,
      default_text, result, n);
  game_call<GameFn::monitor_window_close>(window);
  return answer;
}
