// The built game functions of the space sprites and pictures.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_sprite_bindings();
