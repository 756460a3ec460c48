// The built game functions of the ship AI.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_ai_bindings();
