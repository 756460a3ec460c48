// The built game functions of the world module's small records, the map
// viewer's angle operations, view and projections, and its wire drawers.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> world_map_bindings();
