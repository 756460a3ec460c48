// The built game functions of the ship systems.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> ship_systems_bindings();
