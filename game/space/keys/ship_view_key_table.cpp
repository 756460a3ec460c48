/*
 * Draws the key table and steps its selection and key capture through the KeyTableState the caller
 * passes in. A click on a row or Enter sets capture_time, which makes the blink step run and sends
 * the next keys to the capture branch; a bindable key or a click outside the rows sets it back to
 * 0. Drawing goes through game_call: cells come first, then texts and grid lines, since the cells
 * cover the lines. Duplicate keys are accepted during capture and found only by the separate
 * check.
 */
#include "game/space/keys/ship_view_key_table.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/keys/command_keys.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Frame coordinates of the table: sixteen rows of 14 lines below kTableTop,
// the key cell left of kCommandLeft, and the message line below.
constexpr std::int32_t kTableLeft = 85;
constexpr std::int32_t kCommandLeft = 120;
constexpr std::int32_t kTableRight = 255;
constexpr std::int32_t kTableTop = 116;
// Must stay kTableTop plus sixteen rows: 116 + 16 * 14 = 340. The click test relies on it to keep
// the row below 16.
constexpr std::int32_t kTableBottom = 340;
constexpr std::int32_t kRowHeight = 14;
constexpr std::int32_t kKeyTextX = 90;
constexpr std::int32_t kCommandTextX = 125;
constexpr std::int32_t kTextDown = 3;
constexpr std::int32_t kMessageX = 87;
constexpr std::int32_t kMessageY = 346;
constexpr std::int32_t kMessageLineTop = 342;
constexpr std::int32_t kMessageLineBottom = 353;
constexpr std::int32_t kRefusalBottom = 355;
constexpr std::int32_t kMessagesBottom = 360;

constexpr std::uint32_t kGridColour = 170;
constexpr std::uint32_t kMessageColour = 167;

// The colours of a row's look: the two cells, then each text with its shadow.
struct RowLook {
  // In the three looks below each shadow has the colour of its own cell, so it does not stand out
  // from the background.
  std::uint8_t key_cell, command_cell;
  std::uint32_t key_text, key_shadow, command_text, command_shadow;
};
constexpr RowLook kNormalRow{168, 169, 172, 168, 173, 169};
constexpr RowLook kSelectedRow{172, 174, 169, 172, 168, 174};
constexpr RowLook kConflictRow{162, 167, 164, 162, 162, 167};

// Texts of the game's data.
constexpr std::uint32_t kCapturePrompt = 0x4FD4F2;
constexpr std::uint32_t kF1RefusedText = 0x4FD4F7;
constexpr std::uint32_t kEscapeRefusedText = 0x4FD517;
constexpr std::uint32_t kConflictText = 0x4FD5B4;

constexpr std::uint32_t kRefusalSound = 0;
constexpr std::uint32_t kSelectionSound = 1;
constexpr std::int32_t kBlinkInterval = 72;
constexpr std::int32_t kKeyHoldOff = 20;

// The top grid line of a row, which is also the bottom line of the row above: row 3 starts at 116
// + 14 * 3 = 158.
std::int32_t row_top(std::uint32_t row) {
  return kTableTop + kRowHeight * static_cast<std::int32_t>(row);
}

// Gives 0 when the bound key is not in the bindable list; the table and selection drawing skip
// such a row.
std::uint32_t bound_key_name(std::uint32_t row) {
  return game_call<GameFn::space_key_name>(command_key(row).get());
}

// The insides of the row's two cells, inside the grid.
void fill_row_cells(std::int32_t top, std::uint8_t key_cell, std::uint8_t command_cell) {
  game_call<GameFn::fill_screen_rect>(kTableLeft + 1, top + 1, kCommandLeft - 1,
                                      top + kRowHeight - 1, key_cell);
  game_call<GameFn::fill_screen_rect>(kCommandLeft + 1, top + 1, kTableRight,
                                      top + kRowHeight - 1, command_cell);
}

void draw_row_texts(std::int32_t top, const RowLook& look, std::uint32_t key_name,
                    std::uint32_t name) {
  game_call<GameFn::set_text_colours>(look.key_text, look.key_shadow);
  game_call<GameFn::draw_text>(kKeyTextX, top + kTextDown, key_name);
  game_call<GameFn::set_text_colours>(look.command_text, look.command_shadow);
  game_call<GameFn::draw_text>(kCommandTextX, top + kTextDown, name);
}

// Needed after whole rows are drawn, because their cell fills start on the left and middle lines
// and paint over them.
void draw_vertical_lines() {
  for (const std::int32_t x : {kTableLeft, kTableRight, kCommandLeft})
    game_call<GameFn::draw_vline>(x, kTableTop, kTableBottom, kGridColour);
}

void redraw_keys() {
  game_call<GameFn::ship_view_draw_key_table>();
  draw_vertical_lines();
}

// The full redraw comes first: it puts the previously selected row back in the normal look and
// clears any message, and only then is the new row drawn over it. It also marks the table's
// rectangle dirty, so no further mark is made here.
void redraw_selection(const KeyTableState& state) {
  game_call<GameFn::ship_view_play_ui_sound>(kSelectionSound);
  game_call<GameFn::ship_view_draw_key_table>();
  const std::uint32_t name = bound_key_name(state.selected_row);
  if (name != 0)
    game_call<GameFn::ship_view_draw_key_row>(state.selected_row, name,
                                              command_name(state.selected_row).get(),
                                              std::uint8_t{1});
  draw_vertical_lines();
}

// Reaches down to 360 so that one mark covers the rows and the message text below them.
void mark_table_and_messages() {
  game_call<GameFn::mark_rect_dirty>(kTableLeft, kTableTop, kTableRight, kMessagesBottom);
}

// Leaves the state alone, so capture stays on after a refusal and the player can press another key
// at once.
void refuse_key(std::uint32_t text) {
  game_call<GameFn::ship_view_play_ui_sound>(kRefusalSound);
  game_call<GameFn::set_text_colours>(kMessageColour, 0u);
  game_call<GameFn::fill_screen_rect>(kMessageX, kMessageY, kTableRight, kRefusalBottom,
                                      std::uint8_t{0});
  game_call<GameFn::draw_text>(kMessageX, kMessageY, text);
  mark_table_and_messages();
}

// F1 and Esc are tested first to get their own messages. Any other key that may not be bound is
// ignored without a sound, and capture goes on.
void capture_key(KeyTableState& state, std::uint32_t key) {
  if (key == kKeyF1) {
    refuse_key(kF1RefusedText);
  } else if (key == kKeyEscape) {
    refuse_key(kEscapeRefusedText);
  } else if (is_bindable_key(key)) {
    // The key is stored before the redraw, which reads the names back from the command keys.
    command_key(state.selected_row).set(key);
    redraw_keys();
    state.capture_time = 0;
  }
}

// Expects Enter or a cursor key, as key_table_key ensures; whatever is neither Enter nor cursor up
// moves down. The hold-off is set for Enter too.
void move_selection(KeyTableState& state, std::uint32_t key) {
  state.hold_off_time = game_clock_after(kKeyHoldOff);
  if (key == kKeyEnter) {
    // The current clock rather than a later time, so the first blink is due as soon as the clock
    // moves on.
    state.capture_time = static_cast<std::int32_t>(game_clock());
    return;
  }
  // Adding 15 before the remainder steps back one row and wraps at the top: row 0 gives 15, row 5
  // gives 20 % 16 = 4. Going down, row 15 gives 16 % 16 = 0.
  state.selected_row = key == kKeyCursorUp ? (state.selected_row + kCommandKeyCount - 1) % kCommandKeyCount
                                           : (state.selected_row + 1) % kCommandKeyCount;
  redraw_selection(state);
}

}  // namespace

void key_table_blink(KeyTableState& state) {
  if (state.capture_time == 0 || !game_clock_passed(state.capture_time)) return;
  // The phase flips before drawing and is not reset when a capture starts, so the first step of a
  // capture may show the prompt or blank the row.
  state.blink_phase = state.blink_phase == 1 ? 0 : 1;
  const std::int32_t top = row_top(state.selected_row);
  if (state.blink_phase == 1) {
    game_call<GameFn::set_text_colours>(kSelectedRow.key_text, kSelectedRow.key_shadow);
    game_call<GameFn::fill_screen_rect>(kTableLeft + 1, top + 1, kCommandLeft - 1,
                                        top + kRowHeight - 1, kSelectedRow.key_cell);
    game_call<GameFn::draw_text>(kKeyTextX, top + kTextDown, kCapturePrompt);
    game_call<GameFn::set_text_colours>(kSelectedRow.command_text, kSelectedRow.command_shadow);
    game_call<GameFn::draw_text>(kCommandTextX, top + kTextDown,
                                 command_name(state.selected_row).get());
  } else {
    // The blank phase clears both cells, so the command name blinks together with the prompt; the
    // other phase has to draw both texts again.
    fill_row_cells(top, kSelectedRow.key_cell, kSelectedRow.command_cell);
  }
  game_call<GameFn::mark_rect_dirty>(kTableLeft, top, kTableRight, top + kRowHeight);
  // Counted from now, not from the time that was due, so a late frame delays the next blink
  // instead of causing several in a row.
  state.capture_time = game_clock_after(kBlinkInterval);
}

void key_table_click(KeyTableState& state, std::int32_t x, std::int32_t y) {
  if (x > kTableLeft && x < kTableRight && y > kTableTop && y < kTableBottom) {
    // The strict bounds above leave y from 117 to 339, so the row is 0 to 15: y 129 gives 13 / 14
    // = 0, y 130 gives 14 / 14 = 1 and y 339 gives 223 / 14 = 15.
    state.selected_row = static_cast<std::uint32_t>((y - kTableTop) / kRowHeight);
    redraw_selection(state);
    state.capture_time = static_cast<std::int32_t>(game_clock());
    return;
  }
  // Read before capture is switched off, since the redraw below depends on it.
  const bool capturing = state.capture_time != 0;
  state.capture_time = 0;
  if (capturing || state.blink_phase == 1) game_call<GameFn::ship_view_draw_key_table>();
}

void key_table_key(KeyTableState& state, std::uint32_t key) {
  if (key == 0) return;
  // Capture comes before the other tests, so Enter and the cursor keys reach capture_key as
  // candidates here and the hold-off does not apply.
  if (state.capture_time != 0) {
    capture_key(state, key);
    return;
  }
  if (key != kKeyEnter && key != kKeyCursorUp && key != kKeyCursorDown) return;
  // A key that comes during the hold-off is dropped, not kept for later.
  if (!game_clock_passed(state.hold_off_time)) return;
  move_selection(state, key);
}

// Fills the cells over the row's full height and then restores its two horizontal lines. The
// vertical lines and the dirty mark are left to the caller.
void ship_view_draw_key_row(std::uint32_t row, std::uint32_t key_name, std::uint32_t name,
                            std::uint8_t selected) {
  const RowLook& look = selected != 0 ? kSelectedRow : kNormalRow;
  const std::int32_t top = row_top(row);
  game_call<GameFn::fill_screen_rect>(kTableLeft, top, kCommandLeft - 1, top + kRowHeight,
                                      look.key_cell);
  game_call<GameFn::fill_screen_rect>(kCommandLeft, top, kTableRight, top + kRowHeight,
                                      look.command_cell);
  draw_row_texts(top, look, key_name, name);
  game_call<GameFn::fill_hspan>(top, kTableLeft, kTableRight, kGridColour);
  game_call<GameFn::fill_hspan>(top + kRowHeight, kTableLeft, kTableRight, kGridColour);
}

// Draws every row in the normal look, so a caller that wants the selection visible must draw that
// row afterwards. A row without a key name is not painted and keeps what the screen held.
void ship_view_draw_key_table() {
  for (std::uint32_t row = 0; row < kCommandKeyCount; ++row) {
    const std::uint32_t name = bound_key_name(row);
    if (name != 0)
      game_call<GameFn::ship_view_draw_key_row>(row, name, command_name(row).get(),
                                                std::uint8_t{0});
  }
  draw_vertical_lines();
  game_call<GameFn::mark_rect_dirty>(kTableLeft, kTableTop, kTableRight, kTableBottom);
  game_call<GameFn::fill_screen_rect>(kMessageX, kMessageLineTop, kTableRight, kMessageLineBottom,
                                      std::uint8_t{0});
  // Marked separately because the message line starts at 342, below the table's rectangle, which
  // ends at 340.
  game_call<GameFn::mark_rect_dirty>(kMessageX, kMessageLineTop, kTableRight, kMessageLineBottom);
}

// Fills only inside the grid, so the lines need no redraw. The caller marks the screen dirty.
void ship_view_draw_conflict_row(std::uint32_t row) {
  const std::int32_t top = row_top(row);
  fill_row_cells(top, kConflictRow.key_cell, kConflictRow.command_cell);
  draw_row_texts(top, kConflictRow, bound_key_name(row), command_name(row).get());
}

// Compares each pair of commands once and stops at the first match, so one conflict is shown at a
// time: with commands 2, 5 and 9 on one key, only rows 2 and 5 are marked.
std::int32_t ship_view_check_duplicate_keys() {
  for (std::uint32_t first = 0; first + 1 < kCommandKeyCount; ++first) {
    for (std::uint32_t second = first + 1; second < kCommandKeyCount; ++second) {
      if (command_key(first).get() != command_key(second).get()) continue;
      game_call<GameFn::ship_view_play_ui_sound>(kRefusalSound);
      game_call<GameFn::ship_view_draw_conflict_row>(first);
      game_call<GameFn::ship_view_draw_conflict_row>(second);
      game_call<GameFn::set_text_colours>(kMessageColour, 0u);
      game_call<GameFn::draw_text>(kMessageX, kMessageY, kConflictText);
      mark_table_and_messages();
      return 1;
    }
  }
  return 0;
}
