/*
 * Creates the monitor's entries and assembles message and question boxes from them. An entry's
 * record comes from the monitor's allocator and its text buffer from the arena, so freeing an
 * entry hands back the record alone. A box goes through fixed steps: a window sized from the
 * text's length, one entry for each piece of text, the buttons below the last piece, then show,
 * wait and close. The helpers for these steps also serve the query box, which puts a text entry in
 * place of the plain wait.
 */
#include "game/debug/monitor_entries.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_text_cells.h"
#include "game/debug/monitor_window.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kEntryAllocLine = 1989;
constexpr std::uint32_t kEntryFreeLine = 2037;
// A text buffer holds the width and its NUL, and no fewer bytes than this.
constexpr std::int32_t kSmallestTextBuffer = 10;
// What the debug console says of a label that is too long (game data).
constexpr std::uint32_t kLabelTooLongMessage = 0x4F2F15;

// Where the boxes stand, and the texts of the game's data they show.
constexpr std::int32_t kBoxX = 20;
constexpr std::int32_t kBoxY = 5;
constexpr std::int32_t kBoxW = 40;
constexpr std::int32_t kBoxCentre = 20;
constexpr std::int32_t kFirstTextRow = 2;
constexpr std::int32_t kBoxRowsBesideText = 6;
// The last piece stands on row pieces + 1, so two rows stay empty above the buttons: one piece on
// row 2 puts them on row 5.
constexpr std::int32_t kBoxButtonRowsBelowText = 4;
constexpr std::uint32_t kMessageTitle = 0x4F2EE1;
constexpr std::uint32_t kMessageButton = 0x4F2EE5;
constexpr std::int32_t kMessageButtonColumn = 17;
constexpr std::uint32_t kQuestionTitle = 0x4F2ECD;
constexpr std::uint32_t kQuestionConfirmButton = 0x4F2ED1;
constexpr std::uint32_t kQuestionCancelButton = 0x4F2ED8;

// The next piece of a text: at most 30 characters, broken before the last
// blank in reach, so that the blank begins the rest. A text with no blank at
// places 1 to 30 is cut after 30 characters.
std::uint32_t next_piece_length(std::uint32_t rest) {
  // Counting stops at 31, which is enough to tell that the rest does not fit in one piece.
  const std::uint32_t length = guest_text_length(rest, kBoxPieceCharacters + 1);
  if (length <= kBoxPieceCharacters) return length;
  // Starting at 30 lets a full piece of 30 characters end right before a blank. Stopping at 1
  // skips the blank that the previous break left at place 0; breaking there would give length 0,
  // and add_text_pieces would never advance.
  for (std::uint32_t at = kBoxPieceCharacters; at >= 1; --at)
    if (rd8(rest + at) == ' ') return at;
  return kBoxPieceCharacters;
}

// A box over `text` with its buttons; the answer of its wait.
std::uint32_t run_box(GameFn caller, std::uint32_t text, std::uint32_t title, bool question) {
  const std::int32_t h =
      static_cast<std::int32_t>(guest_text_length(text) / kBoxPieceCharacters) + kBoxRowsBesideText;
  const std::uint32_t window = make_box_window(caller, h, title);
  const std::int32_t button_row =
      add_text_pieces(caller, window, text, true) + kBoxButtonRowsBelowText;
  if (question) {
    add_box_button(caller, window, kBoxConfirmColumn, button_row, kQuestionConfirmButton,
                   kConfirmButton);
    add_box_button(caller, window, kBoxCancelColumn, button_row, kQuestionCancelButton,
                   kCancelButton);
  } else {
    add_box_button(caller, window, kMessageButtonColumn, button_row, kMessageButton,
                   kConfirmButton);
  }
  show_box_window(window);
  // The wait looks clicks up in the top-most window, so the box may be closed only after the
  // answer is known.
  const std::uint32_t answer = game_call<GameFn::debug_monitor_wait_answer>();
  game_call<GameFn::monitor_window_close>(window);
  return answer;
}

}  // namespace

std::uint32_t monitor_entry_create(std::int32_t column, std::int32_t row, std::int32_t width,
                                   std::uint32_t label) {
  const std::uint32_t address = monitor_alloc(MonitorEntry::kBytes, kEntryAllocLine);
  if (address == 0) return 0;
  const MonitorEntry entry(address);
  entry.column().set(column);
  entry.row().set(row);
  entry.width().set(width);
  entry.button().set(0);
  // A width of 30 gives 31 bytes; a button's width of 0 still gives 10.
  const std::int32_t capacity = std::max(width + 1, kSmallestTextBuffer);
  const std::uint32_t text =
      game_call<GameFn::monitor_arena_alloc>(static_cast<std::uint32_t>(capacity));
  entry.text().set(text);
  entry.capacity().set(capacity);
  // The lower bound of 0 keeps a negative width from turning into a huge unsigned count.
  game_call<GameFn::memset>(text, 0u, static_cast<std::uint32_t>(std::max(width + 1, 0)));

  // The entry starts without a label, so one that is too long is reported and the entry is still
  // created, unlabelled.
  entry.label_width().set(0);
  wr8(entry.label(), 0);
  if (label != 0) {
    const std::uint32_t length = guest_text_length(label, MonitorEntry::kLongestLabel + 1);
    if (length > MonitorEntry::kLongestLabel) {
      game_call<GameFn::debug_printf>(kLabelTooLongMessage, label);
    } else {
      copy_guest_text_bounded(entry.label(), label, MonitorEntry::kLabelBytes);
      // The extra 1 keeps a blank column between label and text: a label of 4 characters puts the
      // text 5 columns to the right.
      entry.label_width().set(static_cast<std::int32_t>(length) + 1);
    }
  }
  entry.type().set(0);
  entry.watched().set(0);
  return address;
}

void monitor_entry_free(std::uint32_t entry) { monitor_free(entry, kEntryFreeLine); }

void monitor_entry_bind(std::uint32_t address, std::int32_t type, std::uint32_t watched) {
  const MonitorEntry entry(address);
  entry.type().set(type);
  entry.watched().set(watched);
}

void monitor_entry_unbind(std::uint32_t address) { monitor_entry_bind(address, 0, 0); }

void monitor_entry_read_key(std::uint32_t address) {
  const std::uint32_t key = game_call<GameFn::getch>();
  // Only the key's low byte is stored, over the first character; the rest of the text stays as it
  // was.
  wr8(MonitorEntry(address).text().get(), static_cast<std::uint8_t>(key));
}

void debug_monitor_message_box(std::uint32_t text) {
  if (!monitor_set_up()) return;
  run_box(GameFn::debug_monitor_message_box, text, kMessageTitle, false);
}

void debug_monitor_question_box(std::uint32_t text, std::uint32_t answer) {
  // Without a monitor the answer byte is not written, so the caller should give it a value
  // beforehand.
  if (!monitor_set_up()) return;
  const std::uint32_t result =
      run_box(GameFn::debug_monitor_question_box, text, kQuestionTitle, true);
  if (answer != 0) wr8(answer, static_cast<std::uint8_t>(result));
}

std::uint32_t make_monitor_entry(GameFn caller, std::int32_t column, std::int32_t row,
                                 std::int32_t width, std::uint32_t label) {
  const std::uint32_t entry = game_call<GameFn::monitor_entry_create>(column, row, width, label);
  // The failure does not return, so callers can use the entry without testing it for 0.
  if (entry == 0) fail_out_of_memory(caller, MonitorEntry::kBytes);
  return entry;
}

std::uint32_t make_box_window(GameFn caller, std::int32_t h, std::uint32_t title) {
  const std::uint32_t window =
      game_call<GameFn::monitor_window_create>(kBoxX, kBoxY, kBoxW, h, title);
  if (window == 0) fail_out_of_memory(caller, MonitorWindow::kBytes);
  MonitorWindow(window).kind().set(MonitorWindowKind::whole);
  return window;
}

std::int32_t add_text_pieces(GameFn caller, std::uint32_t window, std::uint32_t text,
                             bool empty_line) {
  const MonitorWindow box(window);
  std::int32_t pieces = 0;
  std::uint32_t rest = text;
  // An empty text with `empty_line` set passes once: the piece has length 0, `rest` stays put, and
  // the count of 1 ends the loop.
  while (rd8(rest) != 0 || (empty_line && pieces == 0)) {
    const std::uint32_t length = next_piece_length(rest);
    const auto width = static_cast<std::int32_t>(length);
    // Half the width is taken off the centre column: 25 characters start at column 20 - 12 = 8,
    // and 30 at column 5.
    const std::uint32_t entry =
        make_monitor_entry(caller, kBoxCentre - width / 2, pieces + kFirstTextRow, width, 0);
    copy_guest_text_bounded(MonitorEntry(entry).text().get(), rest, length + 1);
    append_listed(box.entries().address(), entry);
    ++pieces;
    // A blank at the break is not skipped: it opens the next piece and counts in its width.
    rest += length;
  }
  return pieces;
}

void add_box_button(GameFn caller, std::uint32_t window, std::int32_t column, std::int32_t row,
                    std::uint32_t label, std::int32_t code) {
  const std::uint32_t entry = make_monitor_entry(caller, column, row, 0, label);
  MonitorEntry(entry).button().set(code);
  append_listed(MonitorWindow(window).entries().address(), entry);
}

void show_box_window(std::uint32_t window) {
  // The list runs from the bottom-most window up, so appending puts the box on top, where the
  // redraw shows it and clicks find it.
  append_listed(monitor_state().windows().address(), window);
  game_call<GameFn::monitor_redraw>();
  // Otherwise the press that opened the box could be taken as a click on one of its buttons.
  monitor_wait_buttons_released();
}
