/*
 * Ties identifiers of the game's walking, routing and walk area functions to the C++ functions
 * that carry them out. The table is constant and built at compile time; the one accessor hands it
 * out as a span. The same identifiers serve calls between these functions: `locate_walk_area`, for
 * instance, reaches `area_find_at` through `game_call` with its `GameFn` value. `compass_heading`
 * has no entry, since `heading_lookup` calls it directly as plain C++.
 */
#include "game/locations/location_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/locations/area_flag_chunk.h"
#include "game/locations/area_flags.h"
#include "game/locations/area_geometry.h"
#include "game/locations/location_views.h"
#include "game/locations/route_points.h"
#include "game/locations/route_search.h"
#include "game/locations/walk_area_loading.h"
#include "game/locations/walk_area_lookup.h"
#include "game/locations/walking.h"

namespace {

// The array's length is deduced from the list, which is why each element spells out `GameBinding`.
// Identifier and function must be kept in step by hand: `sprite_clear_done_flags` and
// `sprite_mark_script_done` have the same signature, so swapping them would still compile.
constexpr std::array kWalkAreaBindings = {
    GameBinding{GameFn::heading_lookup, &game_function<&heading_lookup>},
    GameBinding{GameFn::walk_object_to, &game_function<&walk_object_to>},
    GameBinding{GameFn::sprite_is_walking, &game_function<&sprite_is_walking>},
    GameBinding{GameFn::sprite_clear_done_flags, &game_function<&sprite_clear_done_flags>},
    GameBinding{GameFn::sprite_mark_script_done, &game_function<&sprite_mark_script_done>},
    GameBinding{GameFn::walk_path_flag, &game_function<&walk_path_flag>},
    GameBinding{GameFn::segment_nearest_point, &game_function<&segment_nearest_point>},
    GameBinding{GameFn::segment_intersection, &game_function<&segment_intersection>},
    GameBinding{GameFn::point_distance, &game_function<&point_distance>},
    GameBinding{GameFn::area_snap_point, &game_function<&area_snap_point>},
    GameBinding{GameFn::area_nearest_point, &game_function<&area_nearest_point>},
    GameBinding{GameFn::route_add_detours, &game_function<&route_add_detours>},
    GameBinding{GameFn::route_add_point, &game_function<&route_add_point>},
    GameBinding{GameFn::route_search_from, &game_function<&route_search_from>},
    GameBinding{GameFn::area_snap_point_by_id, &game_function<&area_snap_point_by_id>},
    GameBinding{GameFn::route_search, &game_function<&route_search>},
    GameBinding{GameFn::area_contains_point, &game_function<&area_contains_point>},
    GameBinding{GameFn::area_find_at, &game_function<&area_find_at>},
    GameBinding{GameFn::location_find_spot, &game_function<&location_find_spot>},
    GameBinding{GameFn::area_plane_at, &game_function<&area_plane_at>},
    GameBinding{GameFn::locate_walk_area, &game_function<&locate_walk_area>},
    GameBinding{GameFn::load_location_areas, &game_function<&load_location_areas>},
    GameBinding{GameFn::area_find_index, &game_function<&area_find_index>},
    GameBinding{GameFn::area_flag_pointer, &game_function<&area_flag_pointer>},
    GameBinding{GameFn::area_enable, &game_function<&area_enable>},
    GameBinding{GameFn::area_disable, &game_function<&area_disable>},
    GameBinding{GameFn::serialize_area_flags, &game_function<&serialize_area_flags>},
    GameBinding{GameFn::sprite_get_area, &game_function<&sprite_get_area>},
};

}  // namespace

// The span views the array without copying it. It stays valid after the return because the array
// has static storage duration.
std::span<const GameBinding> walk_area_bindings() { return kWalkAreaBindings; }
