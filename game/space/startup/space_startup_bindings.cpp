/*
 * Pairs GameFn identifiers with the C++ functions that carry them out for the start of a space
 * scene, ship selection and ship removal, and hands the table out as a span.
 */
#include "game/space/startup/space_startup_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/startup/scene_objects.h"
#include "game/space/startup/scene_startup.h"
#include "game/space/startup/ship_removal.h"
#include "game/space/startup/ship_selection.h"

namespace {

// Each wrapper is instantiated from the function itself, so a changed signature changes its
// wrapper too.
constexpr std::array kSpaceStartupBindings = {
    GameBinding{GameFn::space_mode_startup, &game_function<&space_mode_startup>},
    GameBinding{GameFn::ship_classify_by_name, &game_function<&ship_classify_by_name>},
    GameBinding{GameFn::ship_ai_name_for_object, &game_function<&ship_ai_name_for_object>},
    GameBinding{GameFn::ship_copy_object_items, &game_function<&ship_copy_object_items>},
    GameBinding{GameFn::ship_select, &game_function<&ship_select>},
    GameBinding{GameFn::ship_select_next, &game_function<&ship_select_next>},
    GameBinding{GameFn::ship_kind_count_exceeds_one,
                &game_function<&ship_kind_count_exceeds_one>},
    GameBinding{GameFn::ship_remove_from_scene, &game_function<&ship_remove_from_scene>},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const GameBinding> space_startup_bindings() { return kSpaceStartupBindings; }
