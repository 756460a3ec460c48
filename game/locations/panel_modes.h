// The panel mode of the location screen (0 look, 1 walk, 2 talk, 3 use) as
// the panel's four mode buttons and the keyboard choose it: the buttons'
// drawing and clicks, the walk button's switch, and the screen root's key
// handler with the right button's step through the modes.
#pragma once

#include <cstdint>

// Puts a held item back into the item row: its sprite shows again, the
// cursor shows no item and nothing is held. Nothing when no item is held.
void put_held_item_back();

// Game functions (arguments and results as the guest sees them).

// Non-zero enables the walk button with its normal picture;
// 0 disables it, showing its inactive picture in both states, and turns a
// walk mode into look.
void set_walk_mode_enabled(std::uint8_t enable);
// UI handlers (control, handler entry, event record). The draw handler of
// each mode button, also called with three zeros: all four buttons, the
// current mode's selected; -1.
std::int32_t draw_mode_buttons(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// A press on a mode button selects its mode (the entry's caller value);
// called with three zeros it keeps the mode. Walk where walking is off
// becomes use; the buttons are redrawn, a held item is put back outside the
// use mode, the cursor stack emptied and the mode's cursor set; -2.
std::int32_t mode_button_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// The screen root's key handler (kind 5) and right-button handler (kind 11,
// the next mode through the game's case table): nothing while the panel is
// locked; Esc runs the game menu and answers its result, space moves on to
// the next player character, backspace replays the last voices, L, W, T and
// U select a mode, and every key but those three redraws the buttons and
// works out cursor and label again; -2.
std::int32_t location_key_command(std::uint32_t control, std::uint32_t entry, std::uint32_t event);

// The bodies of the right button's case table: the key code of the next
// mode.
std::uint32_t location_key_case_use();
std::uint32_t location_key_case_walk();
std::uint32_t location_key_case_talk();
std::uint32_t location_key_case_look();
