// The built game functions of ship motion: the flight model, the
// performance values, the steering, the collision-course test and the
// combat step.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_motion_bindings();
