// The built game functions of the space flight control: system profiles,
// leaving the space modes and the space chunk of saved games.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_flight_bindings();
