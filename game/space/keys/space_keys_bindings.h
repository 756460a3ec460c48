// The built game functions of the command keys, their file and the ship
// view's key table and sounds.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_keys_bindings();
