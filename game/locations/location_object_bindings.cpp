/*
 * Pairs two game function ids with wrappers of their C++ routines in a constant table, and hands
 * it out as a span that stays valid throughout the run.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/location_object_step.h"
#include "game/locations/player_character.h"

namespace {

constexpr std::array kLocationObjectBindings = {
    GameBinding{GameFn::refresh_location_objects, &game_function<&refresh_location_objects>},
    GameBinding{GameFn::step_location_objects, &game_function<&step_location_objects>},
};

}  // namespace

std::span<const GameBinding> location_object_bindings() { return kLocationObjectBindings; }
