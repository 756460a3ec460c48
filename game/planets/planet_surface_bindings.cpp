/*
 * Pairs the ids of the planet, surface and solar-system game functions with the C++ functions that
 * carry them out, and hands the pairs out as one read-only list. Each entry joins a `GameFn` id to
 * an instance of the `game_function` template made for a single function. Code in these modules
 * names such a function by its id when it uses `game_call`, so the id and the implementation meet
 * in this table. The table is constant data, which means no registration step has to run before it
 * can be read.
 */
#include "game/planets/planet_surface_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/planets/banded_surfaces.h"
#include "game/planets/clouded_surface.h"
#include "game/planets/cratered_surface.h"
#include "game/planets/globe_renderer.h"
#include "game/planets/height_map.h"
#include "game/planets/palette_remap.h"
#include "game/planets/planet_palette.h"
#include "game/planets/planet_view.h"
#include "game/planets/solar_system.h"
#include "game/planets/surface_filters.h"
#include "game/planets/surface_generator.h"
#include "game/planets/surface_primitives.h"

namespace {

// Both halves of an entry must name the same function; if two were exchanged, the id of one would
// be paired with the body of the other. The array takes its length from the list, so a new entry
// needs no count changed.
constexpr std::array kPlanetSurfaceBindings = {
    GameBinding{GameFn::planet_view_construct, &game_function<&planet_view_construct>},
    GameBinding{GameFn::planet_alloc_picture, &game_function<&planet_alloc_picture>},
    GameBinding{GameFn::planet_free_picture, &game_function<&planet_free_picture>},
    GameBinding{GameFn::planet_globe_buffer, &game_function<&planet_globe_buffer>},
    GameBinding{GameFn::globe_stamp_time, &game_function<&globe_stamp_time>},
    GameBinding{GameFn::planet_add_tally, &game_function<&planet_add_tally>},
    GameBinding{GameFn::planet_false_stub, &game_function<&planet_false_stub>},
    GameBinding{GameFn::planet_remap_surface, &game_function<&planet_remap_surface>},
    GameBinding{GameFn::remap_picture_to_palette, &game_function<&remap_picture_to_palette>},
    GameBinding{GameFn::generate_planet_surface, &game_function<&generate_planet_surface>},
    GameBinding{GameFn::planet_build_palette, &game_function<&planet_build_palette>},
    GameBinding{GameFn::planet_set_palette_entry, &game_function<&planet_set_palette_entry>},
    GameBinding{GameFn::height_map_generate, &game_function<&height_map_generate>},
    GameBinding{GameFn::height_subdivide, &game_function<&height_subdivide>},
    GameBinding{GameFn::height_displace_point, &game_function<&height_displace_point>},
    GameBinding{GameFn::surface_fill_row, &game_function<&surface_fill_row>},
    GameBinding{GameFn::surface_halve, &game_function<&surface_halve>},
    GameBinding{GameFn::surface_dent_disc, &game_function<&surface_dent_disc>},
    GameBinding{GameFn::surface_blend_spot, &game_function<&surface_blend_spot>},
    GameBinding{GameFn::surface_darken_walk, &game_function<&surface_darken_walk>},
    GameBinding{GameFn::surface_smooth_box, &game_function<&surface_smooth_box>},
    GameBinding{GameFn::surface_smooth_row4, &game_function<&surface_smooth_row4>},
    GameBinding{GameFn::surface_smear_row8, &game_function<&surface_smear_row8>},
    GameBinding{GameFn::surface_pass_cratered, &game_function<&surface_pass_cratered>},
    GameBinding{GameFn::surface_pass_clouded, &game_function<&surface_pass_clouded>},
    GameBinding{GameFn::surface_pass_banded_noise, &game_function<&surface_pass_banded_noise>},
    GameBinding{GameFn::surface_pass_banded_spots, &game_function<&surface_pass_banded_spots>},
    GameBinding{GameFn::surface_pass_banded_trails, &game_function<&surface_pass_banded_trails>},
    GameBinding{GameFn::build_sphere_tables, &game_function<&build_sphere_tables>},
    GameBinding{GameFn::planet_render_globe, &game_function<&planet_render_globe>},
    GameBinding{GameFn::load_solar_system, &game_function<&load_solar_system>},
    GameBinding{GameFn::build_system_bodies, &game_function<&build_system_bodies>},
    GameBinding{GameFn::free_system_bodies, &game_function<&free_system_bodies>},
};

}  // namespace

// The span refers to the table itself and copies nothing. The table has static storage duration,
// so a caller may keep the span for as long as the program runs.
std::span<const GameBinding> planet_surface_bindings() { return kPlanetSurfaceBindings; }
