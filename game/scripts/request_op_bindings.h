// The built game functions of the script operations that reach movies,
// sounds, game commands, conversations, the message box, the location's
// requests and the timed events: the handlers of opcodes 5 to 11, the note
// handlers and the restart of the periodic events.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> request_op_bindings();
