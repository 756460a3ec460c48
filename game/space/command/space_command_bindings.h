// The built game functions of the player's space commands and the warps.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_command_bindings();
