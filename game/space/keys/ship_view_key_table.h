// The ship view's table of the sixteen commands and their keys: drawing it,
// selecting a row, capturing a new key for it with a blinking prompt, and the
// check for two commands on one key.
#pragma once

#include <cstdint>

// The table's state while the ship view runs; all 0 when it opens.
struct KeyTableState {
  std::uint32_t selected_row = 0;
  // 0: no key capture; else capture is on and the row blinks next once the
  // clock is past it.
  std::int32_t capture_time = 0;
  // 1 while the prompt is shown; kept between captures.
  std::int32_t blink_phase = 0;
  // Keys other than captured ones are acted on only when the clock is past it.
  std::int32_t hold_off_time = 0;
};

// Steps of the ship view's frame loop.

// Shows or blanks the capture prompt of the selected row when it is due.
void key_table_blink(KeyTableState& state);
// A click at (x, y): on a row it selects the row and starts the capture,
// elsewhere it ends the capture. The click then goes on to the settings and
// the buttons either way.
void key_table_click(KeyTableState& state, std::int32_t x, std::int32_t y);
// A key while capture is on binds it to the selected row when it may be
// bound; F1 and Esc are refused with a message. With capture off, Enter
// starts the capture and the cursor keys move the selection round the
// table, acted on at most every 20 clock units.
void key_table_key(KeyTableState& state, std::uint32_t key);

// Game functions (arguments and results as the guest sees them).

// Draws row `row` with the two texts, in the selected look when `selected`.
void ship_view_draw_key_row(std::uint32_t row, std::uint32_t key_name, std::uint32_t command_name,
                            std::uint8_t selected);
// Draws every row whose key has a name, the grid, and clears the message line.
void ship_view_draw_key_table();
// Draws row `row` in the conflict look.
void ship_view_draw_conflict_row(std::uint32_t row);
// 1 when two commands share a key, with both rows marked and the conflict
// message shown; else 0.
std::int32_t ship_view_check_duplicate_keys();
