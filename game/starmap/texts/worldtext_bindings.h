// The built game functions of the world's entry tables, body generator,
// text formatting and dialog texts, travel, place marks, grid cells, sound
// cues and scheduled encounters.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> worldtext_bindings();
