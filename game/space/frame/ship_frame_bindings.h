// The built game functions of the per-frame ship update.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> ship_frame_bindings();
