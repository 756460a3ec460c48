#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/location_screen_ticks.h"

namespace {

constexpr std::array kLocationScreenHandlerBindings = {
    GameBinding{GameFn::location_tick, &game_function<&location_tick>},
    GameBinding{GameFn::location_world_tick, &game_function<&location_world_tick>},
};

}  // namespace

std::span<const GameBinding> location_screen_handler_bindings() {
  return kLocationScreenHandlerBindings;
}
