// The built game functions of the world screen's map views.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> worldviews_bindings();
