// Small handlers of the location panel: the game-menu button, the label
// line, the cursor push and pop of controls the pointer enters and leaves,
// and the 0x7002 control, which asks for confirmation before it acts.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The game-menu button's action and the Esc key: a held item is put back,
// then the menu runs. Its result 255 leaves the location (with the sound
// switched off the location music's scheduling flags are cleared), a result
// with bits in 0xFF00 is passed on, anything else lets the location's
// dialog loop go on (-2).
std::int32_t open_game_menu();

// UI handlers (control, handler entry, event record).

// The label line: its rectangle cleared, the slider's label text (when
// there is one) drawn at its corner; -1.
std::int32_t draw_panel_label(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Entering (caller value 0) pushes the cursor shape, leaving pops it; -1.
std::int32_t control_cursor_enter_leave(std::uint32_t control, std::uint32_t entry,
                                        std::uint32_t event);
// A press on the 0x7002 control: nothing while its switch byte is 0 (-1);
// else a sound and a message box; any answer but the first button (or no
// box) takes the press (-2), the first acts on object 0x7002 through the
// player character and ends the location's dialog loop (0).
std::int32_t panel_confirm_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
