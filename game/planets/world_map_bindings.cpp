/*
 * Pairs the identifiers of the world module's game functions with the C++ routines that implement
 * them, and hands the pairs out as one read-only table. The routines come from the headers
 * included here: vectors, locations, place references, event info, angles, the map view and the
 * wire drawers. Several of them reach each other by the same identifiers: `vec3s_pair_equal`, for
 * example, calls `GameFn::vec3s_equal` and `GameFn::vec3s_equal_2`, which both have rows here. The
 * table is fixed at compile time and keeps no state.
 */
#include "game/planets/world_map_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/planets/angle_tables.h"
#include "game/planets/event_info.h"
#include "game/planets/map_scene.h"
#include "game/planets/map_view.h"
#include "game/planets/place_refs.h"
#include "game/planets/wire_box.h"
#include "game/planets/world_locations.h"
#include "game/planets/world_small_routines.h"
#include "game/planets/world_vectors.h"

namespace {

// Each row names its function twice, once as identifier and once as the routine given to
// `game_function`, so a new or renamed row needs both halves matched by hand. The names agree in
// every row except `coord_zero_2` to `coord_zero_6`, which share the one routine `coord_zero`;
// copies such as `vec3s_set` and `vec3s_set_2` keep a C++ function each. The array takes its
// length from the rows, so there is no count to update, but every initialiser has to be a
// `GameBinding` for that deduction to work, and a constant expression because the array is
// `constexpr`.
constexpr std::array kWorldMapBindings = {
    GameBinding{GameFn::map_point_copy, &game_function<&map_point_copy>},
    GameBinding{GameFn::map_point_set, &game_function<&map_point_set>},
    GameBinding{GameFn::map_point_release, &game_function<&map_point_release>},
    GameBinding{GameFn::vec3s_set, &game_function<&vec3s_set>},
    GameBinding{GameFn::vec3s_set_2, &game_function<&vec3s_set_2>},
    GameBinding{GameFn::vec3s_equal, &game_function<&vec3s_equal>},
    GameBinding{GameFn::vec3s_equal_2, &game_function<&vec3s_equal_2>},
    GameBinding{GameFn::vec3s_pair_copy, &game_function<&vec3s_pair_copy>},
    GameBinding{GameFn::vec3s_pair_copy_2, &game_function<&vec3s_pair_copy_2>},
    GameBinding{GameFn::vec3s_pair_read, &game_function<&vec3s_pair_read>},
    GameBinding{GameFn::vec3s_pair_set_first, &game_function<&vec3s_pair_set_first>},
    GameBinding{GameFn::vec3s_pair_set_first_2, &game_function<&vec3s_pair_set_first_2>},
    GameBinding{GameFn::vec3s_pair_set_second, &game_function<&vec3s_pair_set_second>},
    GameBinding{GameFn::vec3s_pair_set_both, &game_function<&vec3s_pair_set_both>},
    GameBinding{GameFn::vec3s_pair_equal, &game_function<&vec3s_pair_equal>},
    GameBinding{GameFn::vec3s_pair_construct, &game_function<&vec3s_pair_construct>},
    GameBinding{GameFn::vec3s_pair_construct_2, &game_function<&vec3s_pair_construct_2>},
    GameBinding{GameFn::world_location_construct, &game_function<&world_location_construct>},
    GameBinding{GameFn::world_location_make, &game_function<&world_location_make>},
    GameBinding{GameFn::world_location_set_vectors, &game_function<&world_location_set_vectors>},
    GameBinding{GameFn::world_location_set_data, &game_function<&world_location_set_data>},
    GameBinding{GameFn::world_location_get_data, &game_function<&world_location_get_data>},
    GameBinding{GameFn::world_location_destroy, &game_function<&world_location_destroy>},
    GameBinding{GameFn::world_location_dispose, &game_function<&world_location_dispose>},
    GameBinding{GameFn::place_ref_construct, &game_function<&place_ref_construct>},
    GameBinding{GameFn::place_ref_clear, &game_function<&place_ref_clear>},
    GameBinding{GameFn::place_ref_clear_keep_top, &game_function<&place_ref_clear_keep_top>},
    GameBinding{GameFn::place_ref_clear_sub4, &game_function<&place_ref_clear_sub4>},
    GameBinding{GameFn::place_ref_copy, &game_function<&place_ref_copy>},
    GameBinding{GameFn::event_info_construct, &game_function<&event_info_construct>},
    GameBinding{GameFn::event_info_construct_default, &game_function<&event_info_construct_default>},
    GameBinding{GameFn::event_info_destroy, &game_function<&event_info_destroy>},
    GameBinding{GameFn::planet_set_seed_high, &game_function<&planet_set_seed_high>},
    GameBinding{GameFn::planet_set_seed_mid, &game_function<&planet_set_seed_mid>},
    GameBinding{GameFn::planet_set_seed_low, &game_function<&planet_set_seed_low>},
    GameBinding{GameFn::planet_view_palette, &game_function<&planet_view_palette>},
    GameBinding{GameFn::map_view_scale, &game_function<&map_view_scale>},
    GameBinding{GameFn::world_false_stub, &game_function<&world_false_stub>},
    GameBinding{GameFn::world_empty_routine, &game_function<&world_empty_routine>},
    GameBinding{GameFn::map_view_origin_init, &game_function<&map_view_origin_init>},
    GameBinding{GameFn::angle_sin_cos, &game_function<&angle_sin_cos>},
    GameBinding{GameFn::map_matrix_from_angles, &game_function<&map_matrix_from_angles>},
    GameBinding{GameFn::map_transform_vector, &game_function<&map_transform_vector>},
    GameBinding{GameFn::angle_ratio_atan, &game_function<&angle_ratio_atan>},
    GameBinding{GameFn::angle_of_vector, &game_function<&angle_of_vector>},
    GameBinding{GameFn::vector_from_angles, &game_function<&vector_from_angles>},
    GameBinding{GameFn::map3d_set_view, &game_function<&map3d_set_view>},
    GameBinding{GameFn::map3d_project_points, &game_function<&map3d_project_points>},
    GameBinding{GameFn::map3d_project, &game_function<&map3d_project>},
    GameBinding{GameFn::map3d_project_with_depth, &game_function<&map3d_project_with_depth>},
    GameBinding{GameFn::map3d_perspective, &game_function<&map3d_perspective>},
    GameBinding{GameFn::map3d_offset_toward, &game_function<&map3d_offset_toward>},
    GameBinding{GameFn::map3d_draw_wire_box, &game_function<&map3d_draw_wire_box>},
    GameBinding{GameFn::map3d_draw_tick_frame, &game_function<&map3d_draw_tick_frame>},
    GameBinding{GameFn::map3d_draw_wire_scene, &game_function<&map3d_draw_wire_scene>},
    GameBinding{GameFn::map3d_draw_cube_faces, &game_function<&map3d_draw_cube_faces>},
    GameBinding{GameFn::coord_zero, &game_function<&coord_zero>},
    GameBinding{GameFn::coord_zero_2, &game_function<&coord_zero>},
    GameBinding{GameFn::coord_zero_3, &game_function<&coord_zero>},
    GameBinding{GameFn::coord_zero_4, &game_function<&coord_zero>},
    GameBinding{GameFn::coord_zero_5, &game_function<&coord_zero>},
    GameBinding{GameFn::coord_zero_6, &game_function<&coord_zero>},
};

}  // namespace

// The span refers to the array itself and copies nothing. The array has static storage, so the
// span stays valid for the whole run, and its contents are set before any dynamic initialisation,
// so start-up code elsewhere may already read it. The array's name is local to this source file,
// which makes this function the way in for other files; the length travels with the span.
std::span<const GameBinding> world_map_bindings() { return kWorldMapBindings; }
