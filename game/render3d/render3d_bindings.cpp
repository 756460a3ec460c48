/*
 * Pairs the identifiers of the 3D engine's functions with the C++ routines that carry them out,
 * and hands the list out as one read-only view. Each routine is wrapped by `game_function`,
 * instantiated on the routine's address, so functions with quite different parameter lists become
 * entries of one type that fit in a single array. They range from angle, vector and matrix
 * arithmetic through camera, viewport and clipping to palettes and lights. Code that starts a step
 * through `game_call` names the same identifiers, as `set_render_palette` does for its load and
 * table builds. No routine runs here, and no state changes.
 */
#include "game/render3d/render3d_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/render3d/angle_maths.h"
#include "game/render3d/camera_placement.h"
#include "game/render3d/clip_volume.h"
#include "game/render3d/colour_table_builds.h"
#include "game/render3d/lights.h"
#include "game/render3d/object_operations.h"
#include "game/render3d/orientation.h"
#include "game/render3d/polygon_clipper.h"
#include "game/render3d/render_palette.h"
#include "game/render3d/vector_maths.h"
#include "game/render3d/viewport.h"

namespace {

// A row names its function twice, as the identifier and as the address that instantiates the
// wrapper, and the two must be kept alike: pairing `fixed_sin` with the address of `fixed_cos`
// would bind the sine identifier to the cosine. No identifier appears in two rows, so no entry
// competes with another in this list. The array's length is deduced from the rows, so adding one
// needs no count changed, only the header that declares the function included above. Being
// `constexpr`, the table is complete before any dynamic initialisation runs, so start-up code in
// another source file can already read it.
constexpr std::array kRender3dBindings = {
    GameBinding{GameFn::fixed_sin, &game_function<&fixed_sin>},
    GameBinding{GameFn::fixed_cos, &game_function<&fixed_cos>},
    GameBinding{GameFn::sin_cos_to_float, &game_function<&sin_cos_to_float>},
    GameBinding{GameFn::angles_to_direction, &game_function<&angles_to_direction>},
    GameBinding{GameFn::angles_to_direction_fixed, &game_function<&angles_to_direction_fixed>},
    GameBinding{GameFn::atan_octant, &game_function<&atan_octant>},
    GameBinding{GameFn::angle_atan2, &game_function<&angle_atan2>},
    GameBinding{GameFn::angle_to_radians, &game_function<&angle_to_radians>},
    GameBinding{GameFn::scale_int_to_float, &game_function<&scale_int_to_float>},
    GameBinding{GameFn::vec3_distance, &game_function<&vec3_distance>},
    GameBinding{GameFn::vec3_length, &game_function<&vec3_length>},
    GameBinding{GameFn::vec3_normalize, &game_function<&vec3_normalize>},
    GameBinding{GameFn::dot_product_sign, &game_function<&dot_product_sign>},
    GameBinding{GameFn::transform_vector, &game_function<&transform_vector>},
    GameBinding{GameFn::matrix_product, &game_function<&matrix_product>},
    GameBinding{GameFn::matrix_from_angles, &game_function<&matrix_from_angles>},
    GameBinding{GameFn::inverse_matrix_from_angles, &game_function<&inverse_matrix_from_angles>},
    GameBinding{GameFn::matrix_to_angles, &game_function<&matrix_to_angles>},
    GameBinding{GameFn::matrix_from_forward_up, &game_function<&matrix_from_forward_up>},
    GameBinding{GameFn::matrix_look_along, &game_function<&matrix_look_along>},
    GameBinding{GameFn::get_camera, &game_function<&get_camera>},
    GameBinding{GameFn::store_camera_angles, &game_function<&store_camera_angles>},
    GameBinding{GameFn::set_camera_angles, &game_function<&set_camera_angles>},
    GameBinding{GameFn::get_camera_position, &game_function<&get_camera_position>},
    GameBinding{GameFn::set_camera_position, &game_function<&set_camera_position>},
    GameBinding{GameFn::set_view_rect_relative, &game_function<&set_view_rect_relative>},
    GameBinding{GameFn::set_view_rect, &game_function<&set_view_rect>},
    GameBinding{GameFn::set_render_detail, &game_function<&set_render_detail>},
    GameBinding{GameFn::compute_viewport, &game_function<&compute_viewport>},
    GameBinding{GameFn::compute_projection, &game_function<&compute_projection>},
    GameBinding{GameFn::widen_draw_bounds, &game_function<&widen_draw_bounds>},
    GameBinding{GameFn::vec3_to_view_axes, &game_function<&vec3_to_view_axes>},
    GameBinding{GameFn::vec3_from_view_axes, &game_function<&vec3_from_view_axes>},
    GameBinding{GameFn::set_object_angles, &game_function<&set_object_angles>},
    GameBinding{GameFn::test_bounds_in_view, &game_function<&test_bounds_in_view>},
    GameBinding{GameFn::classify_vertex, &game_function<&classify_vertex>},
    GameBinding{GameFn::finish_clip_vertex_near, &game_function<&finish_clip_vertex_near>},
    GameBinding{GameFn::finish_clip_vertex_left, &game_function<&finish_clip_vertex_left>},
    GameBinding{GameFn::finish_clip_vertex_right, &game_function<&finish_clip_vertex_right>},
    GameBinding{GameFn::finish_clip_vertex_top, &game_function<&finish_clip_vertex_top>},
    GameBinding{GameFn::finish_clip_vertex_bottom, &game_function<&finish_clip_vertex_bottom>},
    GameBinding{GameFn::clip_polygon, &game_function<&clip_polygon>},
    GameBinding{GameFn::clip_polygon_near, &game_function<&clip_polygon_near>},
    GameBinding{GameFn::clip_polygon_left, &game_function<&clip_polygon_left>},
    GameBinding{GameFn::clip_polygon_right, &game_function<&clip_polygon_right>},
    GameBinding{GameFn::clip_polygon_top, &game_function<&clip_polygon_top>},
    GameBinding{GameFn::clip_polygon_bottom, &game_function<&clip_polygon_bottom>},
    GameBinding{GameFn::clip_polygon_screen_left, &game_function<&clip_polygon_screen_left>},
    GameBinding{GameFn::clip_polygon_screen_right, &game_function<&clip_polygon_screen_right>},
    GameBinding{GameFn::clip_polygon_screen_top, &game_function<&clip_polygon_screen_top>},
    GameBinding{GameFn::clip_polygon_screen_bottom, &game_function<&clip_polygon_screen_bottom>},
    GameBinding{GameFn::set_render_palette, &game_function<&set_render_palette>},
    GameBinding{GameFn::load_render_palette, &game_function<&load_render_palette>},
    GameBinding{GameFn::build_inverse_colour_table, &game_function<&build_inverse_colour_table>},
    GameBinding{GameFn::build_half_blend_table, &game_function<&build_half_blend_table>},
    GameBinding{GameFn::build_translucency_table, &game_function<&build_translucency_table>},
    GameBinding{GameFn::set_fog_colour, &game_function<&set_fog_colour>},
    GameBinding{GameFn::build_light_table, &game_function<&build_light_table>},
    GameBinding{GameFn::set_light_limits, &game_function<&set_light_limits>},
    GameBinding{GameFn::fog_colour, &game_function<&fog_colour>},
    GameBinding{GameFn::fade_out_dac_palette, &game_function<&fade_out_dac_palette>},
    GameBinding{GameFn::fade_planes_to_black, &game_function<&fade_planes_to_black>},
    GameBinding{GameFn::set_ambient_light, &game_function<&set_ambient_light>},
    GameBinding{GameFn::add_light, &game_function<&add_light>},
    GameBinding{GameFn::reset_lights, &game_function<&reset_lights>},
    GameBinding{GameFn::setup_object_lights, &game_function<&setup_object_lights>},
    GameBinding{GameFn::light_face_colour, &game_function<&light_face_colour>},
    GameBinding{GameFn::light_vertex_level, &game_function<&light_vertex_level>},
};

}  // namespace

// The array converts to a span, a pointer and a length, so no entry is copied and the length
// follows the rows by itself. The view stays valid for the whole run because the array sits at
// namespace scope; an ordinary local array would be gone once the function returned. The elements
// are const, so a caller can read the bindings but not replace one through the view. The array has
// internal linkage, which makes this function the way in for other source files. Repeated calls
// give the same view and have no side effects.
std::span<const GameBinding> render3d_bindings() { return kRender3dBindings; }
