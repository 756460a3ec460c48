// The movie catalogue, the movie player and the functions that play movies by
// number or make sure a movie can be opened, bound under their guest
// addresses.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> movie_player_bindings();
