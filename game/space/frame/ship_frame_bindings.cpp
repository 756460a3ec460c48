/*
 * Pairs the per-frame ship update, the kind-6 step and the direction marker with their game
 * function identifiers.
 */
#include "game/space/frame/ship_frame_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/frame/direction_marker.h"
#include "game/space/frame/kind6_step.h"
#include "game/space/frame/ship_frame_update.h"

namespace {

constexpr std::array kShipFrameBindings = {
    GameBinding{GameFn::ship_frame_update, &game_function<&ship_frame_update>},
    GameBinding{GameFn::ship_kind6_step, &game_function<&ship_kind6_step>},
    GameBinding{GameFn::ship_draw_direction_marker, &game_function<&ship_draw_direction_marker>},
};

}  // namespace

// The view refers to a constant table and stays valid throughout the run.
std::span<const GameBinding> ship_frame_bindings() { return kShipFrameBindings; }
