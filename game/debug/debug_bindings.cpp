#include "game/debug/debug_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/code_word_matcher.h"
#include "game/debug/console_commands.h"
#include "game/debug/debug_console.h"
#include "game/debug/general_routines.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"

namespace {

constexpr std::array kDebugBindings = {
    GameBinding{GameFn::debug_printf, &game_function<&debug_printf>},
    GameBinding{GameFn::debug_console_newline, &game_function<&debug_console_newline>},
    GameBinding{GameFn::debug_console_scroll, &game_function<&debug_console_scroll>},
    GameBinding{GameFn::debug_set_cursor, &game_function<&debug_set_cursor>},
    GameBinding{GameFn::debug_set_attribute, &game_function<&debug_set_attribute>},
    GameBinding{GameFn::debug_screen_clear, &game_function<&debug_screen_clear>},
    GameBinding{GameFn::string_duplicate, &game_function<&string_duplicate>},
    GameBinding{GameFn::random_range, &game_function<&random_range>},
    GameBinding{GameFn::debug_command_stub, &game_function<&return_at_once>},
    GameBinding{GameFn::debug_noop_alt, &game_function<&return_at_once>},
    GameBinding{GameFn::debug_noop, &game_function<&return_at_once>},
    GameBinding{GameFn::debug_show_counters, &game_function<&debug_show_counters>},
    GameBinding{GameFn::debug_show_dpmi_memory, &game_function<&debug_show_dpmi_memory>},
    GameBinding{GameFn::key_keypad_tracking_on, &game_function<&key_keypad_tracking_on>},
    GameBinding{GameFn::key_keypad_tracking_off, &game_function<&key_keypad_tracking_off>},
    GameBinding{GameFn::key_read_one, &game_function<&key_read_one>},
    GameBinding{GameFn::key_drain_last, &game_function<&key_drain_last>},
    GameBinding{GameFn::key_poll, &game_function<&key_poll>},
    GameBinding{GameFn::key_poll_scan, &game_function<&key_poll_scan>},
    GameBinding{GameFn::key_poll_char, &game_function<&key_poll_char>},
    GameBinding{GameFn::key_poll_record, &game_function<&key_poll_record>},
    GameBinding{GameFn::key_event_next, &game_function<&key_event_next>},
    GameBinding{GameFn::key_code_word_feed, &game_function<&key_code_word_feed>},
    GameBinding{GameFn::mouse_input_init, &game_function<&mouse_input_init>},
    GameBinding{GameFn::mouse_input_read, &game_function<&mouse_input_read>},
    GameBinding{GameFn::mouse_input_flush_clicks, &game_function<&mouse_input_flush_clicks>},
    GameBinding{GameFn::mouse_wait_released, &game_function<&mouse_wait_released>},
    GameBinding{GameFn::mouse_input_apply, &game_function<&mouse_input_apply>},
    GameBinding{GameFn::mouse_input_show_cursor, &game_function<&mouse_input_show_cursor>},
    GameBinding{GameFn::mouse_input_hide_cursor, &game_function<&mouse_input_hide_cursor>},
};

}  // namespace

std::span<const GameBinding> debug_bindings() { return kDebugBindings; }
