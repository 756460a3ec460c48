/*
 * Ties the game function ids of the space scene to the C++ functions that carry them out: ship
 * placement, panel lock, cameras, panels and gauges, display slots, palette cycling, messages,
 * status lights and readouts. Nothing runs here; the file holds one constant table and a function
 * that hands it out. The scene's sources name these functions by id in game_call, even within one
 * file: describe_selected reaches ship_facing_system that way. An id and its function therefore
 * have to agree on arguments and result.
 */
#include "game/space/scene/space_scene_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/scene/camera_director.h"
#include "game/space/scene/camera_placements.h"
#include "game/space/scene/camera_shot_approaches.h"
#include "game/space/scene/camera_shot_routines.h"
#include "game/space/scene/camera_shots.h"
#include "game/space/scene/camera_tour.h"
#include "game/space/scene/confirm_box.h"
#include "game/space/scene/display_slots.h"
#include "game/space/scene/message_panels.h"
#include "game/space/scene/palette_cycling.h"
#include "game/space/scene/panel_buttons.h"
#include "game/space/scene/panel_drawing.h"
#include "game/space/scene/panel_elements.h"
#include "game/space/scene/panel_gauge_clicks.h"
#include "game/space/scene/panel_gauges.h"
#include "game/space/scene/panel_ring_release.h"
#include "game/space/scene/panel_slot_buttons.h"
#include "game/space/scene/player_ai_control.h"
#include "game/space/scene/ship_info_panels.h"
#include "game/space/scene/ship_placement.h"
#include "game/space/scene/status_lights.h"
#include "game/space/scene/view_readouts.h"
#include "game/space/scene/space_panel_lock.h"

namespace {

// The size and element type of the array are deduced from the entries, so a new binding needs only
// its own line, written as a GameBinding. The function's address is a template argument of
// game_function, so its header must be included above and its name must mean a single function.
// Ids and functions do not always share a name: N_dbg_camera runs camera_direct_frame and
// N_dbg_msg runs message_panel_post. Some functions serve several ids, such as camera_shot_hold
// with three, so changing one of these affects each id bound to it.
constexpr std::array kSpaceSceneBindings = {
    GameBinding{GameFn::ship_set_position, &game_function<&ship_set_position>},
    GameBinding{GameFn::ship_set_angles, &game_function<&ship_set_angles>},
    GameBinding{GameFn::space_lock_panels, &game_function<&space_lock_panels>},
    GameBinding{GameFn::space_unlock_panels, &game_function<&space_unlock_panels>},
    GameBinding{GameFn::space_screen_fade_reset, &game_function<&space_screen_fade_reset>},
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
    GameBinding{GameFn::camera_place_relative, &game_function<&camera_place_relative>},
    GameBinding{GameFn::camera_place_relative_tilted,
                &game_function<&camera_place_relative_tilted>},
    GameBinding{GameFn::camera_place_behind_trail, &game_function<&camera_place_behind_trail>},
    GameBinding{GameFn::camera_place_above_ships, &game_function<&camera_place_above_ships>},
    GameBinding{GameFn::camera_shot_turn_0, &game_function<&camera_shot_turn_0>},
    GameBinding{GameFn::camera_shot_turn_quarter, &game_function<&camera_shot_turn_quarter>},
    GameBinding{GameFn::camera_shot_turn_half, &game_function<&camera_shot_turn_half>},
    GameBinding{GameFn::camera_shot_turn_three_quarters,
                &game_function<&camera_shot_turn_three_quarters>},
    GameBinding{GameFn::camera_shot_chase, &game_function<&camera_shot_chase>},
    GameBinding{GameFn::camera_shot_lead, &game_function<&camera_shot_lead>},
    GameBinding{GameFn::camera_shot_steered_orbit, &game_function<&camera_shot_steered_orbit>},
    GameBinding{GameFn::camera_shot_hold, &game_function<&camera_shot_hold>},
    GameBinding{GameFn::camera_shot_hold_2, &game_function<&camera_shot_hold>},
    GameBinding{GameFn::camera_shot_hold_3, &game_function<&camera_shot_hold>},
    GameBinding{GameFn::camera_shot_orbit, &game_function<&camera_shot_orbit>},
    GameBinding{GameFn::camera_shot_orbit_tilted, &game_function<&camera_shot_orbit_tilted>},
    GameBinding{GameFn::camera_shot_from_trail, &game_function<&camera_shot_from_trail>},
    GameBinding{GameFn::camera_shot_from_camera_point,
                &game_function<&camera_shot_from_camera_point>},
    GameBinding{GameFn::camera_shot_toward_target, &game_function<&camera_shot_toward_target>},
    GameBinding{GameFn::camera_shot_overview, &game_function<&camera_shot_overview>},
    GameBinding{GameFn::camera_shot_zoom_in, &game_function<&camera_shot_zoom_in>},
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
    GameBinding{GameFn::panel_ring_release_others, &game_function<&panel_ring_release_others>},
    GameBinding{GameFn::panel_toggle_click, &game_function<&panel_toggle_click>},
    GameBinding{GameFn::panel_update_timed_element, &game_function<&panel_update_timed_element>},
    GameBinding{GameFn::panel_toggle_release, &game_function<&panel_toggle_release>},
    GameBinding{GameFn::panel_push_button_click, &game_function<&panel_push_button_click>},
    GameBinding{GameFn::panel_update_timed_bitmaps, &game_function<&panel_update_timed_bitmaps>},
    // A push button's release draws it as the kind's draw operation does.
    GameBinding{GameFn::panel_draw_bitmap_pair2, &game_function<&panel_draw_push_button>},
    GameBinding{GameFn::mode7_control_toggle_click, &game_function<&mode7_control_toggle_click>},
    GameBinding{GameFn::mode9_control_toggle_click, &game_function<&mode9_control_toggle_click>},
    GameBinding{GameFn::panel_indicator_click, &game_function<&panel_indicator_click>},
    GameBinding{GameFn::panel_indicator_switch_off, &game_function<&panel_indicator_switch_off>},
    GameBinding{GameFn::panel_slot_button_click, &game_function<&panel_slot_button_click>},
    GameBinding{GameFn::panel_slot_button_release, &game_function<&panel_slot_button_release>},
    GameBinding{GameFn::panel_update_timed_slot_button,
                &game_function<&panel_update_timed_slot_button>},
    GameBinding{GameFn::display_slot_add, &game_function<&display_slot_add>},
    GameBinding{GameFn::display_slot_remove, &game_function<&display_slot_remove>},
    GameBinding{GameFn::display_slot_add_group, &game_function<&display_slot_add_group>},
    GameBinding{GameFn::display_slot_remove_group, &game_function<&display_slot_remove_group>},
    GameBinding{GameFn::display_slot_mark, &game_function<&display_slot_mark>},
    GameBinding{GameFn::display_slot_unmark, &game_function<&display_slot_unmark>},
    GameBinding{GameFn::display_slots_rebuild, &game_function<&display_slots_rebuild>},
    GameBinding{GameFn::display_slots_fill, &game_function<&display_slots_fill>},
    GameBinding{GameFn::display_slots_clear, &game_function<&display_slots_clear>},
    GameBinding{GameFn::display_slot_find_group, &game_function<&display_slot_find_group>},
    GameBinding{GameFn::display_slot_find_group_by_id,
                &game_function<&display_slot_find_group_by_id>},
    GameBinding{GameFn::display_slot_find_entry, &game_function<&display_slot_find_entry>},
    GameBinding{GameFn::player_ai_control_set, &game_function<&player_ai_control_set>},
    GameBinding{GameFn::space_confirm_box, &game_function<&space_confirm_box>},
    GameBinding{GameFn::confirm_box_load_pictures, &game_function<&confirm_box_load_pictures>},
    GameBinding{GameFn::gauge_click_set_percent, &game_function<&gauge_click_set_percent>},
    GameBinding{GameFn::gauge_click_set_min_one, &game_function<&gauge_click_set_min_one>},
    GameBinding{GameFn::gauge_click_set_tenths, &game_function<&gauge_click_set_tenths>},
    GameBinding{GameFn::palette_queue_reset, &game_function<&palette_queue_reset>},
    GameBinding{GameFn::palette_queue_add, &game_function<&palette_queue_add>},
    GameBinding{GameFn::palette_flush_cycle_queue, &game_function<&palette_flush_cycle_queue>},
    GameBinding{GameFn::palette_rotate_range, &game_function<&palette_rotate_range>},
    GameBinding{GameFn::panel_set_system_lamps, &game_function<&panel_set_system_lamps>},
    GameBinding{GameFn::palette_blink_lamp, &game_function<&palette_blink_lamp>},
    GameBinding{GameFn::system_lamp_index_into, &game_function<&system_lamp_index_into>},
    GameBinding{GameFn::system_lamp_index, &game_function<&system_lamp_index>},
    GameBinding{GameFn::palette_cycle_noop, &game_function<&palette_cycle_noop>},
    // Two more entries that do nothing.
    GameBinding{GameFn::palette_cycle_noop_1, &game_function<&palette_cycle_noop>},
    GameBinding{GameFn::palette_cycle_noop_2, &game_function<&palette_cycle_noop>},
    GameBinding{GameFn::N_dbg_msg, &game_function<&message_panel_post>},
    GameBinding{GameFn::message_panels_alloc, &game_function<&message_panels_alloc>},
    GameBinding{GameFn::message_panels_free, &game_function<&message_panels_free>},
    GameBinding{GameFn::message_panel_mute, &game_function<&message_panel_mute>},
    GameBinding{GameFn::message_panel_unmute, &game_function<&message_panel_unmute>},
    GameBinding{GameFn::message_panel_draw, &game_function<&message_panel_draw>},
    GameBinding{GameFn::space_post_ship_texts, &game_function<&space_post_ship_texts>},
    GameBinding{GameFn::system_group_status, &game_function<&system_group_status>},
    GameBinding{GameFn::status_lights_player, &game_function<&status_lights_player>},
    GameBinding{GameFn::status_lights_other, &game_function<&status_lights_other>},
    GameBinding{GameFn::ship_panel_bind_systems, &game_function<&ship_panel_bind_systems>},
    GameBinding{GameFn::readout_draw_text, &game_function<&readout_draw_text>},
    GameBinding{GameFn::readout_draw_value, &game_function<&readout_draw_value>},
    GameBinding{GameFn::view_update_direction_marks, &game_function<&view_update_direction_marks>},
    GameBinding{GameFn::ship_facing_system_by_table, &game_function<&ship_facing_system_by_table>},
    GameBinding{GameFn::space_draw_view_panels, &game_function<&space_draw_view_panels>},
    GameBinding{GameFn::ship_info_panels_update, &game_function<&ship_info_panels_update>},
    GameBinding{GameFn::ship_info_panels_reset, &game_function<&ship_info_panels_reset>},
    GameBinding{GameFn::space_draw_info_panels, &game_function<&space_draw_info_panels>},
    GameBinding{GameFn::ship_facing_system, &game_function<&ship_facing_system>},
    GameBinding{GameFn::ship_relative_bearing, &game_function<&ship_relative_bearing>},
};

}  // namespace

// The table is in an unnamed namespace, so code elsewhere gets at it through this function. The
// span only refers to the array and carries its length; nothing is copied and the caller has
// nothing to free. It stays valid for the whole run, because the array has static storage, and it
// can be used even while other globals are being initialised, because a constexpr array is ready
// before any code runs. The elements are const, so a binding is changed in the table above, not
// through the span.
std::span<const GameBinding> space_scene_bindings() { return kSpaceSceneBindings; }
