// The sound layer's game functions that are built, bound in the function
// table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// Sound entries, voice slots and the sound service.
std::span<const GameBinding> sound_bindings();
