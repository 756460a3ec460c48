// The effects of the keys that the space command handler reads: the sixteen
// bound commands and the fixed keys.
#pragma once

#include <cstdint>

#include "game/space/command/command_pass.h"

// Runs the command of `index` (0 to 15), chosen through the game's jump table
// of the command actions. False when the table's entry is none of the
// actions: the running handler has then left through the jump dispatcher and
// must return at once.
bool run_command_action(std::int32_t index, CommandPass &pass);

// The effect of a key bound to no command, if it has one: Esc, the digits
// and F1.
void run_fixed_key(std::uint32_t key);
