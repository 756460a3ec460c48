#include "game/partyscreen/party_screen_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/partyscreen/party_controls.h"
#include "game/partyscreen/party_lists.h"
#include "game/partyscreen/party_pools.h"
#include "game/partyscreen/party_preset.h"
#include "game/partyscreen/party_screen.h"
#include "game/partyscreen/party_screen_end.h"

namespace {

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
};

}  // namespace

std::span<const GameBinding> party_screen_bindings() { return kPartyScreenBindings; }
