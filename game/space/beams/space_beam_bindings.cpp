/*
 * Pairs the beam and weapon-readout functions with their `GameFn` identifiers in one constant
 * table and hands it out as a span. Each function is a template argument of `game_function`, so
 * the pairing is fixed at compile time.
 */
#include "game/space/beams/space_beam_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/beams/beam_fire.h"
#include "game/space/beams/beam_hits.h"
#include "game/space/beams/beam_upkeep.h"
#include "game/space/beams/weapon_readouts.h"

namespace {

// Identifier and function are matched by hand in each row; the array takes its length from the
// rows.
constexpr std::array kSpaceBeamBindings = {
    GameBinding{GameFn::ship_fire_beams, &game_function<&ship_fire_beams>},
    GameBinding{GameFn::beam_mount_may_fire, &game_function<&beam_mount_may_fire>},
    GameBinding{GameFn::beam_hit_chance, &game_function<&beam_hit_chance>},
    GameBinding{GameFn::ship_update_beams, &game_function<&ship_update_beams>},
    GameBinding{GameFn::ship_beam_hit_step, &game_function<&ship_beam_hit_step>},
    GameBinding{GameFn::beam_mount_offset, &game_function<&beam_mount_offset>},
    GameBinding{GameFn::beam_hit_roll, &game_function<&beam_hit_roll>},
    GameBinding{GameFn::space_volume_by_distance, &game_function<&space_volume_by_distance>},
    GameBinding{GameFn::space_draw_readouts, &game_function<&space_draw_readouts>},
    GameBinding{GameFn::N_hr_end, &game_function<&N_hr_end>},
};

}  // namespace

// The array has static storage, so the span stays valid after the return.
std::span<const GameBinding> space_beam_bindings() { return kSpaceBeamBindings; }
