// The built game functions of the ships' power economy.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_power_bindings();
