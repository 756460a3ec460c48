/*
 * Lists the beam effect's routines, with the point, sprite and resource-count routines beside
 * them, as pairs of a function id and a wrapped routine, and hands the list out as a span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/interface/interface_bindings.h"
#include "game/interface/points.h"

namespace {

// Nothing but the row itself ties an id to its routine: the wrappers all fit the same member, so
// the compiler would accept the id of `point_set_x` beside the routine of `point_set_y`. The array
// takes its length from the rows.
constexpr std::array kBeamEffectBindings = {
    GameBinding{GameFn::beam_effect_static_init, &game_function<&beam_effect_static_init>},
    GameBinding{GameFn::compute_object_anchor, &game_function<&compute_object_anchor>},
    GameBinding{GameFn::create_beam_effect_control, &game_function<&create_beam_effect_control>},
    GameBinding{GameFn::beam_effect_construct, &game_function<&beam_effect_construct>},
    GameBinding{GameFn::load_indexed_resource, &game_function<&load_indexed_resource>},
    GameBinding{GameFn::setup_beam_effect, &game_function<&setup_beam_effect>},
    GameBinding{GameFn::draw_beam_effect, &game_function<&draw_beam_effect>},
    GameBinding{GameFn::beam_effect_destruct, &game_function<&beam_effect_destruct>},
    GameBinding{GameFn::indexed_resource_count, &game_function<&indexed_resource_count>},
    GameBinding{GameFn::point_assign, &game_function<&point_assign>},
    GameBinding{GameFn::point_set_y, &game_function<&point_set_y>},
    GameBinding{GameFn::point_set_x, &game_function<&point_set_x>},
    GameBinding{GameFn::point_get_y, &game_function<&point_get_y>},
    GameBinding{GameFn::point_get_x, &game_function<&point_get_x>},
    GameBinding{GameFn::point_destroy, &game_function<&point_destroy>},
    GameBinding{GameFn::point_clear, &game_function<&point_clear>},
    GameBinding{GameFn::sprite_get_y, &game_function<&sprite_get_y>},
    GameBinding{GameFn::sprite_get_x, &game_function<&sprite_get_x>},
};

}  // namespace

// The span stays valid, as the array has static storage.
std::span<const GameBinding> beam_effect_bindings() { return kBeamEffectBindings; }
