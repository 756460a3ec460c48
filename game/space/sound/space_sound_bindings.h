// The built game functions of the space sound effects.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_sound_bindings();
