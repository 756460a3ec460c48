// The built routines of the C run-time library: start-up, heap, streams and files.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> crt_core_bindings();
