// Whether the program's binding installs a subsystem's built functions, and
// the two ways a test reaches one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"

// The names of those of `functions` that the program's binding (the game
// binder it links) leaves as the stop of a function not built yet.
std::vector<std::string> unbound_game_functions(std::span<const GameFn> functions);

// How a test reaches a game function: by a direct call, or through the
// guest-to-host map as a caller with a code address does.
enum class CallRoute { direct, map };
inline constexpr CallRoute kCallRoutes[] = {CallRoute::direct, CallRoute::map};
const char* call_route_name(CallRoute route);

template <GameFn Function, typename... Args>
std::uint32_t call_by(CallRoute route, Args... args) {
  if (route == CallRoute::direct) return game_call<Function>(args...);
  return game_call_address(guest_address_of(Function), args...);
}
