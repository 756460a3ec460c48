// The built game functions of the space scene.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_scene_bindings();
