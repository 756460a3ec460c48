// The built game functions of the planet record, its palette, the height map,
// the surface generator and its passes.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> planet_surface_bindings();
