#include <array>

#include "game/binding/game_function.h"
#include "game/locations/gauge_bar.h"
#include "game/locations/location_bindings.h"
#include "game/locations/location_overlays.h"
#include "game/locations/location_screen_redraw.h"
#include "game/locations/location_screen_ticks.h"
#include "game/locations/player_character.h"

namespace {

constexpr std::array kLocationScreenHandlerBindings = {
    GameBinding{GameFn::location_tick, &game_function<&location_tick>},
    GameBinding{GameFn::location_world_tick, &game_function<&location_world_tick>},
    GameBinding{GameFn::redraw_location_screen, &game_function<&redraw_location_screen>},
    GameBinding{GameFn::location_panel_set_state, &game_function<&location_panel_set_state>},
    GameBinding{GameFn::toggle_area_outlines, &game_function<&toggle_area_outlines>},
    GameBinding{GameFn::toggle_object_boxes, &game_function<&toggle_object_boxes>},
    GameBinding{GameFn::toggle_object_marks, &game_function<&toggle_object_marks>},
    GameBinding{GameFn::draw_area_outlines, &game_function<&draw_area_outlines>},
    GameBinding{GameFn::draw_area_label, &game_function<&draw_area_label>},
    GameBinding{GameFn::draw_debug_label, &game_function<&draw_debug_label>},
    GameBinding{GameFn::draw_route_path, &game_function<&draw_route_path>},
    GameBinding{GameFn::draw_object_boxes, &game_function<&draw_object_boxes>},
    GameBinding{GameFn::draw_object_marks, &game_function<&draw_object_marks>},
    GameBinding{GameFn::debug_object_inspect, &game_function<&debug_object_inspect>},
    GameBinding{GameFn::draw_gauge_bar, &game_function<&draw_gauge_bar>},
    GameBinding{GameFn::set_player_character, &game_function<&set_player_character>},
    GameBinding{GameFn::get_player_character, &game_function<&get_player_character>},
    GameBinding{GameFn::next_player_character, &game_function<&next_player_character>},
};

}  // namespace

std::span<const GameBinding> location_screen_handler_bindings() {
  return kLocationScreenHandlerBindings;
}
