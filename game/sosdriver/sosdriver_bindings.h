// The sound-driver library's game functions that are built, bound in the
// function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The sample control table, the DPMI and VDS wrappers and the DMA buffer.
std::span<const GameBinding> sosdriver_bindings();
