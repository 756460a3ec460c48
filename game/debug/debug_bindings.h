// The built game functions of the debug output module.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> debug_bindings();
