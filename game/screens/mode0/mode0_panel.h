// The lower part of the mode-0 screen: three rows with the newest entries of
// the message log and the two buttons that scroll them, the text panel
// above them with the place, the journey figure and the destination, the
// game-menu button and the screen's keys.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Row k's draw handler (caller value k): log entry top + k cut to the row,
// and the scroll buttons enabled or disabled at the ends of the log.
// Answers -1.
std::int32_t mode0_log_row_draw(std::uint32_t row, std::uint32_t entry, std::uint32_t event);
// Row k's click handler: the entry's place becomes the current place
// (unless a place change already waits) and the screen ends with 0x104;
// -2 when the row shows no entry.
std::int32_t mode0_log_row_click(std::uint32_t row, std::uint32_t entry, std::uint32_t event);
// The scroll buttons' actions: the rows show entries nearer the newest, or
// older ones. Answer -2.
std::int32_t mode0_log_scroll_up(std::uint32_t button, std::uint32_t entry, std::uint32_t event);
std::int32_t mode0_log_scroll_down(std::uint32_t button, std::uint32_t entry,
                                   std::uint32_t event);
// The game-menu button's action: the game menu's result (-2 for 0); -1
// without a menu while a place change waits.
std::int32_t mode0_game_menu_button(std::uint32_t button, std::uint32_t entry,
                                    std::uint32_t event);
// The root's key handler: Backspace plays the last dialogue lines' voices
// again, Escape runs the game menu (its result, -2 for 0); else -2.
std::int32_t mode0_key_handler(std::uint32_t root, std::uint32_t entry, std::uint32_t event);
// The text panel's draw handler: the place line, the journey figure and,
// once a journey has been seen, the destination line. Answers -1.
std::int32_t mode0_text_panel_draw(std::uint32_t panel, std::uint32_t entry, std::uint32_t event);
