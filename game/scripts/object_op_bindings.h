// The built game functions of the object operations of the scripts: the
// handlers of opcodes 0 and 1, the steps of an object update, the modes of
// an object group and the activation of characters.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> object_op_bindings();
