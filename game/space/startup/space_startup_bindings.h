// The built game functions of the space scene's start, the ships made from
// its objects, the ship selection and the ships' removal.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_startup_bindings();
