// The built game functions of the ship view.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> ship_view_bindings();
