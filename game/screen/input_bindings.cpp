/*
 * Ties the game's mouse and keyboard routine identifiers to the C++ functions that carry them out,
 * in one table built at compile time. Each entry pairs a GameFn value with game_function
 * instantiated for one function, and input_bindings hands the whole table out. The keyboard code
 * names several of these routines by the same identifiers, through game_call and guest_address_of,
 * so an identifier and its function must stay matched here.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screen/keyboard_controller.h"
#include "game/screen/keyboard_handler.h"
#include "game/screen/keyboard_reading.h"
#include "game/screen/mouse_calls.h"
#include "game/screen/mouse_event_handler.h"
#include "game/screen/screen_bindings.h"
#include "game/screen/software_cursor.h"

namespace {

// A ReturnFrame is named only where the routine is not entered by a plain call: the mouse event
// handler returns from a far call, and the keyboard and Ctrl-Break handlers return from an
// interrupt, which has flags on its frame besides the return address.
constexpr std::array kInputBindings = {
    GameBinding{GameFn::init_mouse, &game_function<&init_mouse>},
    GameBinding{GameFn::mouse_call, &game_function<&mouse_call>},
    GameBinding{GameFn::mouse_set_x_range, &game_function<&mouse_set_x_range>},
    GameBinding{GameFn::mouse_set_y_range, &game_function<&mouse_set_y_range>},
    GameBinding{GameFn::mouse_set_position, &game_function<&mouse_set_position>},
    GameBinding{GameFn::mouse_button_presses, &game_function<&mouse_button_presses>},
    GameBinding{GameFn::mouse_button_releases, &game_function<&mouse_button_releases>},
    GameBinding{GameFn::show_mouse_cursor, &game_function<&show_mouse_cursor>},
    GameBinding{GameFn::hide_mouse_cursor, &game_function<&hide_mouse_cursor>},
    GameBinding{GameFn::mouse_cursor_visible, &game_function<&mouse_cursor_visible>},
    GameBinding{GameFn::draw_software_cursor, &game_function<&draw_software_cursor>},
    GameBinding{GameFn::remove_software_cursor, &game_function<&remove_software_cursor>},
    GameBinding{GameFn::mouse_event_handler,
                &game_function<&mouse_event_handler, ReturnFrame::far_call>},
    GameBinding{GameFn::install_keyboard, &game_function<&install_keyboard>},
    GameBinding{GameFn::remove_keyboard, &game_function<&remove_keyboard>},
    GameBinding{GameFn::read_key, &game_function<&read_key>},
    GameBinding{GameFn::start_keypad_tracking, &game_function<&start_keypad_tracking>},
    GameBinding{GameFn::stop_keypad_tracking, &game_function<&stop_keypad_tracking>},
    GameBinding{GameFn::held_keypad_keys, &game_function<&held_keypad_keys>},
    GameBinding{GameFn::keyboard_locks_off, &game_function<&keyboard_locks_off>},
    GameBinding{GameFn::keyboard_locks_restore, &game_function<&keyboard_locks_restore>},
    GameBinding{GameFn::kbc_wait_ready, &game_function<&kbc_wait_ready>},
    GameBinding{GameFn::keyboard_send_byte, &game_function<&keyboard_send_byte>},
    GameBinding{GameFn::keyboard_irq_handler,
                &game_function<&keyboard_irq_handler, ReturnFrame::interrupt>},
    GameBinding{GameFn::ctrl_break_handler,
                &game_function<&ctrl_break_handler, ReturnFrame::interrupt>},
};

}  // namespace

// The span views the table itself, which has static storage, so it stays valid for the whole run.
std::span<const GameBinding> input_bindings() { return kInputBindings; }
