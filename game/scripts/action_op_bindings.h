// The built game functions of the script operations that act through the
// location: an object's action, the location's state, and walk areas with
// a path (the handlers of opcodes 2 to 4).
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> action_op_bindings();
