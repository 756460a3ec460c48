// The built game functions of the game shell.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> shell_bindings();
