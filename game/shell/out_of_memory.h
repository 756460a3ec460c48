// The end of the game when a block that a game function cannot do without
// could not be allocated. The game's data holds no message for these places,
// so the texts are laid out on the guest stack here.
#pragma once

#include <cstdint>

#include "game/binding/registry.h"

// Prints the two debug lines (what was asked for, and which game function
// asked) and calls `fatal_error` with exit code 1; does not come back.
[[noreturn]] void fail_out_of_memory(GameFn caller, std::uint64_t bytes);
