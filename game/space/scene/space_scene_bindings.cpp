#include "game/space/scene/space_scene_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/scene/camera_director.h"
#include "game/space/scene/camera_shots.h"
#include "game/space/scene/camera_tour.h"
#include "game/space/scene/panel_drawing.h"
#include "game/space/scene/panel_elements.h"
#include "game/space/scene/panel_gauges.h"
#include "game/space/scene/ship_placement.h"

namespace {

constexpr std::array kSpaceSceneBindings = {
    GameBinding{GameFn::ship_set_position, &game_function<&ship_set_position>},
    GameBinding{GameFn::ship_set_angles, &game_function<&ship_set_angles>},
    GameBinding{GameFn::camera_create, &game_function<&camera_create>},
    GameBinding{GameFn::camera_free, &game_function<&camera_free>},
    GameBinding{GameFn::camera_force_shot, &game_function<&camera_force_shot>},
    GameBinding{GameFn::camera_request_shot, &game_function<&camera_request_shot>},
    GameBinding{GameFn::camera_clear_forced_shot, &game_function<&camera_clear_forced_shot>},
    GameBinding{GameFn::camera_drop_ship_shots, &game_function<&camera_drop_ship_shots>},
    GameBinding{GameFn::camera_shot_upkeep, &game_function<&camera_shot_upkeep>},
    GameBinding{GameFn::N_dbg_camera, &game_function<&camera_direct_frame>},
    GameBinding{GameFn::camera_find_ship_too_close, &game_function<&camera_find_ship_too_close>},
    GameBinding{GameFn::camera_push_out_of_ship, &game_function<&camera_push_out_of_ship>},
    GameBinding{GameFn::camera_default_view, &game_function<&camera_default_view>},
    GameBinding{GameFn::camera_follow_selected_ship,
                &game_function<&camera_follow_selected_ship>},
    GameBinding{GameFn::camera_cycle_subject, &game_function<&camera_cycle_subject>},
    GameBinding{GameFn::camera_advance_orbit_angle, &game_function<&camera_advance_orbit_angle>},
    GameBinding{GameFn::camera_set_orbit_angle, &game_function<&camera_set_orbit_angle>},
    GameBinding{GameFn::panel_element_init, &game_function<&panel_element_init>},
    GameBinding{GameFn::panel_elements_link_ring, &game_function<&panel_elements_link_ring>},
    GameBinding{GameFn::panel_item_get_view, &game_function<&panel_item_get_view>},
    GameBinding{GameFn::panel_view_buttons_deselect, &game_function<&panel_view_buttons_deselect>},
    GameBinding{GameFn::panel_draw_panel, &game_function<&panel_draw_panel>},
    GameBinding{GameFn::panel_draw_toggle_element, &game_function<&panel_draw_toggle_element>},
    GameBinding{GameFn::panel_draw_text_element, &game_function<&panel_draw_text_element>},
    GameBinding{GameFn::panel_draw_label_element, &game_function<&panel_draw_label_element>},
    GameBinding{GameFn::panel_draw_outline, &game_function<&panel_draw_outline>},
    GameBinding{GameFn::panel_draw_view_button, &game_function<&panel_draw_view_button>},
    GameBinding{GameFn::panel_draw_picture, &game_function<&panel_draw_picture>},
    GameBinding{GameFn::panel_draw_push_button, &game_function<&panel_draw_push_button>},
    GameBinding{GameFn::panel_draw_state_picture, &game_function<&panel_draw_state_picture>},
    GameBinding{GameFn::panel_draw_bitmap_pair, &game_function<&panel_draw_bitmap_pair>},
    GameBinding{GameFn::panel_draw_frame_element, &game_function<&panel_draw_frame_element>},
    GameBinding{GameFn::gauge_draw, &game_function<&gauge_draw>},
    GameBinding{GameFn::gauge_draw_cells, &game_function<&gauge_draw_cells>},
    GameBinding{GameFn::gauge_draw_boxed_cells, &game_function<&gauge_draw_boxed_cells>},
    GameBinding{GameFn::gauge_draw_bevel_cells, &game_function<&gauge_draw_bevel_cells>},
    GameBinding{GameFn::gauge_draw_twin_bar, &game_function<&gauge_draw_twin_bar>},
    GameBinding{GameFn::panel_clear_element, &game_function<&panel_clear_element>},
    GameBinding{GameFn::panel_clear_fixed_areas, &game_function<&panel_clear_fixed_areas>},
};

}  // namespace

std::span<const GameBinding> space_scene_bindings() { return kSpaceSceneBindings; }
