/*
 * Finds functions that binding leaves untouched by comparing their table entries before and after
 * it, and names call routes.
 */
#include "tests/game/support/binding_checks.h"

#include "runtime/machine/dispatch.h"
#include "runtime/machine/function_table.h"

std::vector<std::string> unbound_game_functions(std::span<const GameFn> functions) {
  // The entries must be read while unbound, since an unchanged entry is the only sign of a missing
  // function.
  unbind_game_functions();
  std::vector<HostFunction> stops;
  for (const GameFn function : functions) stops.push_back(game_function_entry(function));
  rt_bind_guest_map();
  std::vector<std::string> unbound;
  for (std::size_t i = 0; i < functions.size(); ++i)
    if (game_function_entry(functions[i]) == stops[i])
      unbound.push_back(game_function_info(functions[i]).name);
  return unbound;
}

const char* call_route_name(CallRoute route) {
  return route == CallRoute::direct ? "direct call" : "through the map";
}
