// The built game functions of the scanner and the mode-7 layout switch.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_scanner_bindings();
