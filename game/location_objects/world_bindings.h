// The built game functions of the object world.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> world_bindings();
