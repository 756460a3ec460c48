// The built game functions of the mode-7 space screen: its record, runner,
// set-up and tear-down, panel bitmaps and panels.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> screen7_bindings();
