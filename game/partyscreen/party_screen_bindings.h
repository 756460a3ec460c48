// The built game functions of the party screen of game mode 1.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The runner and its ending, the pools, the controls and view switch, the
// list and slot operations, the preset party, the walkers, door and slide,
// the panel, the presses and drags, and the controls' handlers.
std::span<const GameBinding> party_screen_bindings();
