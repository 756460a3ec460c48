// The sound driver's entry points as bindings of the game function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> sos_bindings();
