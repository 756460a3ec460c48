// The built game functions of the object world's saved-game chunk.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> scene_state_bindings();
