// The built game functions of space combat.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_combat_bindings();
