// The built routines of the C run-time library: formatting, strings, characters and numbers.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> crt_text_bindings();
