// The sprite module's game functions that are built, bound in the function
// table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// Sprite objects and sprite files, and sprite frame drawing.
std::span<const GameBinding> sprite_bindings();
