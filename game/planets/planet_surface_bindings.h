// The built game functions of the planet record, its palette, the height map
// and the surface generator.
#pragma once

#include <span>

#include "game/binding/function_table.h"

std::span<const GameBinding> planet_surface_bindings();
