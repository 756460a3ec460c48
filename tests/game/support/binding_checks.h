// Whether the program's binding installs a subsystem's built functions.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "game/binding/registry.h"

// The names of those of `functions` that `bind_game_functions` leaves as the
// stop of a function not built yet.
std::vector<std::string> unbound_game_functions(std::span<const GameFn> functions);
