/*
 * Connects game function ids with the host routines for the world database: its start, shutdown
 * and saving, place references, the map cursor and destinations. Every routine is stored as its
 * `game_function` wrapper in one constant table, which `worlddb_bindings` returns as a span. The
 * routines themselves are neither called nor changed here, and the table holds no state that a
 * call could alter.
 */
#include "game/worlddb/worlddb_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/worlddb/map_cursor.h"
#include "game/worlddb/place_lookups.h"
#include "game/worlddb/sound_wait.h"
#include "game/worlddb/world_chunk.h"
#include "game/worlddb/world_database.h"
#include "game/worlddb/world_destinations.h"

namespace {

// The routine is a template argument, so its signature is fixed where the wrapper is made and
// routines with different signatures can share one array. The array's length is deduced from its
// rows, so adding a row needs no count changed.
constexpr std::array kWorlddbBindings = {
    GameBinding{GameFn::play_sound_and_wait, &game_function<&play_sound_and_wait>},
    GameBinding{GameFn::world_static_init, &game_function<&world_static_init>},
    GameBinding{GameFn::world_startup, &game_function<&world_startup>},
    GameBinding{GameFn::world_shutdown, &game_function<&world_shutdown>},
    GameBinding{GameFn::world_serialize_chunk, &game_function<&world_serialize_chunk>},
    GameBinding{GameFn::reset_world_position, &game_function<&reset_world_position>},
    GameBinding{GameFn::place_ref_kind, &game_function<&place_ref_kind>},
    GameBinding{GameFn::place_ref_class, &game_function<&place_ref_class>},
    GameBinding{GameFn::place_ref_locate_position, &game_function<&place_ref_locate_position>},
    GameBinding{GameFn::map_item_find_place, &game_function<&map_item_find_place>},
    GameBinding{GameFn::place_body_kind, &game_function<&place_body_kind>},
    GameBinding{GameFn::place_body_value, &game_function<&place_body_value>},
    GameBinding{GameFn::world_set_travelling, &game_function<&world_set_travelling>},
    GameBinding{GameFn::world_current_place_kind, &game_function<&world_current_place_kind>},
    GameBinding{GameFn::world_goto_destination, &game_function<&world_goto_destination>},
    GameBinding{GameFn::world_at_destination, &game_function<&world_at_destination>},
    GameBinding{GameFn::world_mark_place, &game_function<&world_mark_place>},
    GameBinding{GameFn::map_item_at_point, &game_function<&map_item_at_point>},
    GameBinding{GameFn::world_cursor_from_place, &game_function<&world_cursor_from_place>},
    GameBinding{GameFn::world_store_cursor_place_terms,
                &game_function<&world_store_cursor_place_terms>},
    GameBinding{GameFn::place_position_in_cell, &game_function<&place_position_in_cell>},
};

}  // namespace

// Copies no rows: the span views the static table, and its const elements keep callers from
// replacing a binding.
std::span<const GameBinding> worlddb_bindings() { return kWorlddbBindings; }
