// The runtime's replacements of the game's named entry points as bindings of
// the game function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> named_entry_bindings();
