/*
 * Ties GameFn identifiers to the functions that change, scroll, draw and click the panel's item
 * row, and exposes the pairs as a span over static data.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/panel_item_row.h"
#include "game/locations/panel_item_slots.h"

namespace {

// panel_remove_item calls panel_slots_mark_redraw and then release_item_cursor by their
// identifiers, so these entries also name steps used inside the row's own code.
constexpr std::array kPanelItemBindings = {
    GameBinding{GameFn::panel_add_item, &game_function<&panel_add_item>},
    GameBinding{GameFn::panel_remove_item, &game_function<&panel_remove_item>},
    GameBinding{GameFn::release_item_cursor, &game_function<&release_item_cursor>},
    GameBinding{GameFn::panel_slots_mark_redraw, &game_function<&panel_slots_mark_redraw>},
    GameBinding{GameFn::item_row_scroll_back, &game_function<&item_row_scroll_back>},
    GameBinding{GameFn::item_row_scroll_forward, &game_function<&item_row_scroll_forward>},
    GameBinding{GameFn::draw_item_slot, &game_function<&draw_item_slot>},
    GameBinding{GameFn::item_slot_click, &game_function<&item_slot_click>},
};

}  // namespace

std::span<const GameBinding> panel_item_bindings() { return kPanelItemBindings; }
