// The built game functions of the record pool's and the pending actions'
// sections of saved games.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> saved_section_bindings();
