#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/location_panel.h"
#include "game/locations/location_screen.h"

namespace {

constexpr std::array kLocationRunnerBindings = {
    GameBinding{GameFn::run_location_screen, &game_function<&run_location_screen>},
    GameBinding{GameFn::build_location_panel, &game_function<&build_location_panel>},
};

}  // namespace

std::span<const GameBinding> location_runner_bindings() { return kLocationRunnerBindings; }
