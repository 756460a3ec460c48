// The span routines, bound under their guest addresses.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> span_bindings();
