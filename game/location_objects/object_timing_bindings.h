// The built game functions of the object world's animation, state steps,
// moves, timed objects and scaled random numbers.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> object_timing_bindings();
