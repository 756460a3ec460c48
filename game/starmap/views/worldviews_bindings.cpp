/*
 * Joins the map views' functions to their GameFn identifiers in one constant table and hands that
 * table out as a span. Nothing is registered or called here; the caller of worldviews_bindings
 * decides what happens with the rows.
 */
#include "game/starmap/views/worldviews_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/starmap/views/cell_overlays.h"
#include "game/starmap/views/cell_view.h"
#include "game/starmap/views/grid_map.h"
#include "game/starmap/views/map_screen.h"
#include "game/starmap/views/place_picture.h"
#include "game/starmap/views/planet_globe.h"
#include "game/starmap/views/system_view.h"

namespace {

// Each row names its function twice, as the identifier and as the implementation, and the two have
// to be changed together.
constexpr std::array kWorldViewsBindings = {
    GameBinding{GameFn::world_show_planet_globe, &game_function<&world_show_planet_globe>},
    GameBinding{GameFn::world_draw_cell_cube, &game_function<&world_draw_cell_cube>},
    GameBinding{GameFn::world_draw_route, &game_function<&world_draw_route>},
    GameBinding{GameFn::compare_marks_by_depth, &game_function<&compare_marks_by_depth>},
    GameBinding{GameFn::world_draw_target_marker, &game_function<&world_draw_target_marker>},
    GameBinding{GameFn::world_draw_cell_view, &game_function<&world_draw_cell_view>},
    GameBinding{GameFn::world_draw_system_view, &game_function<&world_draw_system_view>},
    GameBinding{GameFn::world_draw_place_picture, &game_function<&world_draw_place_picture>},
    GameBinding{GameFn::world_draw_grid_scene, &game_function<&world_draw_grid_scene>},
    GameBinding{GameFn::world_draw_grid_map, &game_function<&world_draw_grid_map>},
    GameBinding{GameFn::world_draw_map_screen, &game_function<&world_draw_map_screen>},
};

}  // namespace

// The span refers to the constant table itself, which has static storage, so it stays valid after
// the call.
std::span<const GameBinding> worldviews_bindings() { return kWorldViewsBindings; }
