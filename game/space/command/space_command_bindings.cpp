/*
 * Pairs the ids of four game functions with their C++ implementations, each wrapped by
 * game_function, in a constant table handed out as a span that stays valid for the whole program.
 */
#include "game/space/command/space_command_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/command/space_command_handler.h"
#include "game/space/command/warps.h"

namespace {

constexpr std::array kSpaceCommandBindings = {
    GameBinding{GameFn::space_handle_command, &game_function<&space_handle_command>},
    GameBinding{GameFn::ship_controls_reset, &game_function<&ship_controls_reset>},
    GameBinding{GameFn::N_dbg_warp, &game_function<&warp_jump>},
    GameBinding{GameFn::N_dbg_warp2, &game_function<&warp_to_world>},
};

}  // namespace

std::span<const GameBinding> space_command_bindings() { return kSpaceCommandBindings; }
