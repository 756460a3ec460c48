// The built game functions of the world database and travel.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> worlddb_bindings();
