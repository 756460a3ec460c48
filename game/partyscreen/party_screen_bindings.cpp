/*
 * Connects the identifiers that game_call uses with the C++ functions that carry out the party
 * screen's work. One constant table pairs each GameFn value with a game_function adapter built
 * around the function's address, and a single accessor exposes the table as a read-only span.
 * Nothing is computed or registered here; whoever receives the span does that. The code in the
 * neighbouring files reaches several of these functions through their identifiers, so a pairing
 * here decides what such a call runs.
 */
#include "game/partyscreen/party_screen_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/partyscreen/party_controls.h"
#include "game/partyscreen/party_handlers.h"
#include "game/partyscreen/party_lists.h"
#include "game/partyscreen/party_panel.h"
#include "game/partyscreen/party_pools.h"
#include "game/partyscreen/party_presses.h"
#include "game/partyscreen/party_preset.h"
#include "game/partyscreen/party_screen.h"
#include "game/partyscreen/party_screen_end.h"
#include "game/partyscreen/party_slide.h"
#include "game/partyscreen/party_walkers.h"

namespace {

// The array's length is deduced from the entries, so adding a function takes one more line and no
// count to update. Each line names its function twice, once as identifier and once as address, and
// the two must agree: a mismatched pair could still compile and would send calls to the wrong
// routine. Nothing here compares the table with GameFn, so a forgotten entry is not reported at
// this point. Plain helpers such as party_screen_block are called directly and have no entry.
constexpr std::array kPartyScreenBindings = {
    GameBinding{GameFn::mode1_screen_run, &game_function<&mode1_screen_run>},
    GameBinding{GameFn::mode1_run_slot_scene, &game_function<&mode1_run_slot_scene>},
    GameBinding{GameFn::mode1_exit_animation, &game_function<&mode1_exit_animation>},
    GameBinding{GameFn::release_list_sprites, &game_function<&release_list_sprites>},
    GameBinding{GameFn::mode1_add_items_to_panel, &game_function<&mode1_add_items_to_panel>},
    GameBinding{GameFn::mode1_load_pools, &game_function<&mode1_load_pools>},
    GameBinding{GameFn::mode1_build_controls, &game_function<&mode1_build_controls>},
    GameBinding{GameFn::mode1_switch_view, &game_function<&mode1_switch_view>},
    GameBinding{GameFn::mode1_choose_item, &game_function<&mode1_choose_item>},
    GameBinding{GameFn::mode1_choose_item_by_id, &game_function<&mode1_choose_item_by_id>},
    GameBinding{GameFn::mode1_unchoose_item, &game_function<&mode1_unchoose_item>},
    GameBinding{GameFn::mode1_unchoose_item_by_id, &game_function<&mode1_unchoose_item_by_id>},
    GameBinding{GameFn::mode1_place_walker, &game_function<&mode1_place_walker>},
    GameBinding{GameFn::mode1_remove_walker, &game_function<&mode1_remove_walker>},
    GameBinding{GameFn::mode1_draw_chosen_items, &game_function<&mode1_draw_chosen_items>},
    GameBinding{GameFn::mode1_apply_preset, &game_function<&mode1_apply_preset>},
    GameBinding{GameFn::mode1_walk_slot, &game_function<&mode1_walk_slot>},
    GameBinding{GameFn::mode1_walker_path_done, &game_function<&mode1_walker_path_done>},
    GameBinding{GameFn::mode1_door_wanted, &game_function<&mode1_door_wanted>},
    GameBinding{GameFn::mode1_door_open, &game_function<&mode1_door_open>},
    GameBinding{GameFn::mode1_door_close, &game_function<&mode1_door_close>},
    GameBinding{GameFn::mode1_scene_step, &game_function<&mode1_scene_step>},
    GameBinding{GameFn::sprite_get_sequence_state, &game_function<&sprite_get_sequence_state>},
    GameBinding{GameFn::mode1_panel_draw, &game_function<&mode1_panel_draw>},
    GameBinding{GameFn::item_pool_label, &game_function<&item_pool_label>},
    GameBinding{GameFn::walker_pool_label, &game_function<&walker_pool_label>},
    GameBinding{GameFn::fit_label_text, &game_function<&fit_label_text>},
    GameBinding{GameFn::mode1_item_pool_press, &game_function<&mode1_item_pool_press>},
    GameBinding{GameFn::mode1_walker_pool_press, &game_function<&mode1_walker_pool_press>},
    GameBinding{GameFn::mode1_press_selection, &game_function<&mode1_press_selection>},
    GameBinding{GameFn::mode1_slot_press, &game_function<&mode1_slot_press>},
    GameBinding{GameFn::mode1_chosen_item_press, &game_function<&mode1_chosen_item_press>},
    GameBinding{GameFn::mode1_drag_handler, &game_function<&mode1_drag_handler>},
    GameBinding{GameFn::mode1_hover_cursor, &game_function<&mode1_hover_cursor>},
    GameBinding{GameFn::mode1_select_up, &game_function<&mode1_select_up>},
    GameBinding{GameFn::mode1_select_down, &game_function<&mode1_select_down>},
    GameBinding{GameFn::mode1_strip_scroll_left, &game_function<&mode1_strip_scroll_left>},
    GameBinding{GameFn::mode1_strip_scroll_right, &game_function<&mode1_strip_scroll_right>},
    GameBinding{GameFn::mode1_scene_pointer, &game_function<&mode1_scene_pointer>},
    GameBinding{GameFn::mode1_menu_click, &game_function<&mode1_menu_click>},
    GameBinding{GameFn::mode1_swallow_clicks, &game_function<&mode1_swallow_clicks>},
};

}  // namespace

// The span refers to the table instead of copying it. That is sound because the array has static
// storage and lasts as long as the program, so callers may keep the span, but they cannot change
// entries through it.
std::span<const GameBinding> party_screen_bindings() { return kPartyScreenBindings; }
