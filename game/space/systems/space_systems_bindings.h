// The built game functions of a ship's frame step and its damage check.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_systems_bindings();
