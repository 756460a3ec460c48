// The built game functions of hits on ships, critical hits and the hit
// flash.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_hit_bindings();
