/*
 * Ties the ids of the ship view's game functions to the C++ functions that carry them out, as a
 * constant table handed out for registration.
 */
#include "game/space/shipview/ship_view_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/shipview/ship_view_entry.h"
#include "game/space/shipview/ship_view_screen.h"
#include "game/space/shipview/ship_view_settings.h"

namespace {

// Each row must pair an id with the function of the same name, since nothing here checks the
// pairing.
constexpr std::array kShipViewBindings = {
    GameBinding{GameFn::run_ship_view, &game_function<&run_ship_view>},
    GameBinding{GameFn::ship_view_setup, &game_function<&ship_view_setup>},
    GameBinding{GameFn::ship_view_teardown, &game_function<&ship_view_teardown>},
    GameBinding{GameFn::ship_view_screen, &game_function<&ship_view_screen>},
    GameBinding{GameFn::ship_view_draw_switch, &game_function<&ship_view_draw_switch>},
    GameBinding{GameFn::ship_view_draw_shading_text, &game_function<&ship_view_draw_shading_text>},
    GameBinding{GameFn::ship_view_handle_settings_click,
                &game_function<&ship_view_handle_settings_click>},
    GameBinding{GameFn::ship_view_handle_buttons, &game_function<&ship_view_handle_buttons>},
};

}  // namespace

// The span points into the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<const GameBinding> ship_view_bindings() { return kShipViewBindings; }
