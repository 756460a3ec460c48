// The built game functions of the mode-9 screen and of the computer-control
// toggles of both space screens.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> screen9_bindings();
