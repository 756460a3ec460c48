/*
 * Pairs identifiers from GameFn with the C++ functions for clicks, hovering and dragging in the
 * location view. Each function is wrapped by its own instantiation of game_function, and the
 * finished table is handed out as a read-only span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/view_clicks.h"
#include "game/locations/view_hover.h"

namespace {

// Functions of differing signatures share one entry type here, so pairing an identifier with the
// wrong function would still compile.
constexpr std::array kLocationViewBindings = {
    GameBinding{GameFn::hit_test_object_list, &game_function<&hit_test_object_list>},
    GameBinding{GameFn::find_object_at_point, &game_function<&find_object_at_point>},
    GameBinding{GameFn::handle_view_click, &game_function<&handle_view_click>},
    GameBinding{GameFn::view_click_case_walk, &game_function<&view_click_case_walk>},
    GameBinding{GameFn::view_click_case_look, &game_function<&view_click_case_look>},
    GameBinding{GameFn::view_click_case_use, &game_function<&view_click_case_use>},
    GameBinding{GameFn::view_click_case_talk, &game_function<&view_click_case_talk>},
    GameBinding{GameFn::say_action_response, &game_function<&say_action_response>},
    GameBinding{GameFn::compose_action_label, &game_function<&compose_action_label>},
    GameBinding{GameFn::hover_item_slot, &game_function<&hover_item_slot>},
    GameBinding{GameFn::hover_location_view, &game_function<&hover_location_view>},
    GameBinding{GameFn::drag_location_object, &game_function<&drag_location_object>},
};

}  // namespace

// The span does not own its entries; they have static storage, so it stays valid after the call
// returns.
std::span<const GameBinding> location_view_bindings() { return kLocationViewBindings; }
