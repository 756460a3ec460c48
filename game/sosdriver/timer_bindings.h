// The sound-driver library's timer event service and timer interrupt
// handler, bound in the function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> sos_timer_bindings();
