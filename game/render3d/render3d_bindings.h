// The built game functions of the 3D engine.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> render3d_bindings();
