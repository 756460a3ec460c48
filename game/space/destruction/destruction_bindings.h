// The built game functions of ship destruction, debris, part-group stages
// and the self-destruct countdown display.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_destruction_bindings();
