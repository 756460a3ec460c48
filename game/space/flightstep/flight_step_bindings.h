// The built game functions of the flight step: the decision step, the
// manoeuvre orders and their system pickers, the target search and the
// ship fade.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> flight_step_bindings();
