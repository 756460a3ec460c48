/*
 * Builds the table that ties GameFn identifiers to the location panel's handlers: menu, label,
 * confirmation, mode buttons, slider knob and key commands. The functions come from three headers,
 * and callers receive them together through one span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/panel_handlers.h"
#include "game/locations/panel_modes.h"
#include "game/locations/panel_slider.h"

namespace {

// The array's length is deduced from the list, so adding an entry needs no count to be updated.
// Code elsewhere reaches some of these by identifier: take_item, for instance, redraws the mode
// buttons with three zero arguments, so a changed parameter list must be matched there.
constexpr std::array kPanelHandlerBindings = {
    GameBinding{GameFn::set_walk_mode_enabled, &game_function<&set_walk_mode_enabled>},
    GameBinding{GameFn::draw_slider_knob, &game_function<&draw_slider_knob>},
    GameBinding{GameFn::update_slider_knob, &game_function<&update_slider_knob>},
    GameBinding{GameFn::open_game_menu, &game_function<&open_game_menu>},
    GameBinding{GameFn::panel_confirm_click, &game_function<&panel_confirm_click>},
    GameBinding{GameFn::draw_mode_buttons, &game_function<&draw_mode_buttons>},
    GameBinding{GameFn::mode_button_click, &game_function<&mode_button_click>},
    GameBinding{GameFn::draw_panel_label, &game_function<&draw_panel_label>},
    GameBinding{GameFn::control_cursor_enter_leave, &game_function<&control_cursor_enter_leave>},
    GameBinding{GameFn::location_key_command, &game_function<&location_key_command>},
    GameBinding{GameFn::location_key_case_use, &game_function<&location_key_case_use>},
    GameBinding{GameFn::location_key_case_walk, &game_function<&location_key_case_walk>},
    GameBinding{GameFn::location_key_case_talk, &game_function<&location_key_case_talk>},
    GameBinding{GameFn::location_key_case_look, &game_function<&location_key_case_look>},
};

}  // namespace

// Returns a view of constant data; nothing is copied or built per call.
std::span<const GameBinding> panel_handler_bindings() { return kPanelHandlerBindings; }
