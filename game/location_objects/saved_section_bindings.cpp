/*
 * Pairs the save and load entry points of two saved-game sections with their native functions in a
 * constant table; the accessor's span views that table, so it stays valid for the whole run.
 */
#include "game/location_objects/saved_section_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/location_objects/saved_pending_actions.h"
#include "game/location_objects/saved_record_pool.h"

namespace {

constexpr std::array kSavedSectionBindings = {
    GameBinding{GameFn::record_pool_save, &game_function<&record_pool_save>},
    GameBinding{GameFn::record_pool_load, &game_function<&record_pool_load>},
    GameBinding{GameFn::pending_actions_save, &game_function<&pending_actions_save>},
    GameBinding{GameFn::pending_actions_load, &game_function<&pending_actions_load>},
};

}  // namespace

std::span<const GameBinding> saved_section_bindings() { return kSavedSectionBindings; }
