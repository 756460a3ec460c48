#include "game/debug/debug_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/console_commands.h"
#include "game/debug/debug_console.h"
#include "game/debug/general_routines.h"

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
};

}  // namespace

std::span<const GameBinding> debug_bindings() { return kDebugBindings; }
