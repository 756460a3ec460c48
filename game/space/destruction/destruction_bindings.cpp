/*
 * Ties the ids of the destruction game functions to their C++ implementations in one constant
 * table, handed out as a span.
 */
#include "game/space/destruction/destruction_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/destruction/part_group_stages.h"
#include "game/space/destruction/self_destruct_countdown.h"
#include "game/space/destruction/ship_debris.h"
#include "game/space/destruction/ship_destruction.h"

namespace {

// The array takes its length from the entries, so a further binding needs just its own line. Id
// and function of a line must belong together, because the id is what selects the function.
constexpr std::array kSpaceDestructionBindings = {
    GameBinding{GameFn::ship_destroy, &game_function<&ship_destroy>},
    GameBinding{GameFn::ship_check_event_timer, &game_function<&ship_check_event_timer>},
    GameBinding{GameFn::ship_update_effect_objects, &game_function<&ship_update_effect_objects>},
    GameBinding{GameFn::ship_free_effect_objects, &game_function<&ship_free_effect_objects>},
    GameBinding{GameFn::space_free_effect_sprites, &game_function<&space_free_effect_sprites>},
    GameBinding{GameFn::space_draw_hud_texts, &game_function<&space_draw_hud_texts>},
    GameBinding{GameFn::ship_init_part_visibility, &game_function<&ship_init_part_visibility>},
    GameBinding{GameFn::ship_update_part_visibility,
                &game_function<&ship_update_part_visibility>},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so a caller may
// keep it.
std::span<const GameBinding> space_destruction_bindings() { return kSpaceDestructionBindings; }
