// The built game functions of the beam weapons and the weapon readouts.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_beam_bindings();
