// The built game functions of the space scene's ships: the ship list,
// creation, picture objects, hit effects and the write-back.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_ship_bindings();
