/*
 * Ties ids of the game's control, button and sprite routines to the C++ functions that carry them
 * out. The table is built at compile time and handed out as a read-only view, so nothing here runs
 * or changes while the game plays. A call made through an id, such as the nested dispatches in
 * control_events.cpp, names the id rather than the C++ function.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/interface/control_events.h"
#include "game/interface/control_handlers.h"
#include "game/interface/control_redraw.h"
#include "game/interface/control_tree.h"
#include "game/interface/interface_bindings.h"
#include "game/interface/modal_dialog.h"

namespace {

// Each row must name the same routine twice, once as the id and once as the template argument. The
// ids share one type, so a row with the wrong id would still compile and bind that id to another
// routine. The array takes its length from the rows, so a new row needs no count changed.
constexpr std::array kControlBindings = {
    GameBinding{GameFn::init_screen_root, &game_function<&init_screen_root>},
    GameBinding{GameFn::dispatch_control_event, &game_function<&dispatch_control_event>},
    GameBinding{GameFn::create_control, &game_function<&create_control>},
    GameBinding{GameFn::destroy_control, &game_function<&destroy_control>},
    GameBinding{GameFn::paint_saved_background, &game_function<&paint_saved_background>},
    GameBinding{GameFn::get_control_table, &game_function<&get_control_table>},
    GameBinding{GameFn::invalidate_control, &game_function<&invalidate_control>},
    GameBinding{GameFn::compare_control_layers, &game_function<&compare_control_layers>},
    GameBinding{GameFn::sort_control_table, &game_function<&sort_control_table>},
    GameBinding{GameFn::restore_control_background, &game_function<&restore_control_background>},
    GameBinding{GameFn::redraw_controls, &game_function<&redraw_controls>},
    GameBinding{GameFn::free_control_buffers, &game_function<&free_control_buffers>},
    GameBinding{GameFn::run_modal_dialog, &game_function<&run_modal_dialog>},
    GameBinding{GameFn::control_add_handler, &game_function<&control_add_handler>},
    GameBinding{GameFn::control_remove_handler, &game_function<&control_remove_handler>},
    GameBinding{GameFn::button_draw, &game_function<&button_draw>},
    GameBinding{GameFn::button_press, &game_function<&button_press>},
    GameBinding{GameFn::button_hover, &game_function<&button_hover>},
    GameBinding{GameFn::create_button, &game_function<&create_button>},
    GameBinding{GameFn::control_get_values, &game_function<&control_get_values>},
    GameBinding{GameFn::destroy_control_group, &game_function<&destroy_control_group>},
    GameBinding{GameFn::sprite_get_linked_record, &game_function<&sprite_get_linked_record>},
    GameBinding{GameFn::sprite_get_state_flags, &game_function<&sprite_get_state_flags>},
    GameBinding{GameFn::sprite_show, &game_function<&sprite_show>},
    GameBinding{GameFn::sprite_get_file_data, &game_function<&sprite_get_file_data>},
    GameBinding{GameFn::control_get_layer, &game_function<&control_get_layer>},
    GameBinding{GameFn::control_get_last_child, &game_function<&control_get_last_child>},
    GameBinding{GameFn::control_get_previous, &game_function<&control_get_previous>},
    GameBinding{GameFn::control_get_parent, &game_function<&control_get_parent>},
};

}  // namespace

// The span points into the constexpr array, which has static storage, so callers may keep it
// without copying the rows.
std::span<const GameBinding> control_bindings() { return kControlBindings; }
