// The built game functions of the screen and input layer.
#pragma once

#include <span>

#include "game/binding/function_table.h"

// The timer interrupt, region locks, vector hooks, critical-error handler and
// the movie output calls.
std::span<const GameBinding> interrupt_bindings();
