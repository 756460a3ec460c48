// The built game functions of the world screen of game mode 4.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> worldscreen_bindings();
