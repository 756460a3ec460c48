// The built game functions of the object-script interpreter, of the timed
// events and of the dialogue engine.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> script_bindings();

// The conversation runner, the response table, the '@' references and the
// location's text boxes.
std::span<const GameBinding> conversation_bindings();
