// The end of the game when a block that a game function cannot do without
// could not be allocated. The game's data holds no message for these places,
// so the texts are laid out on the guest stack here.
#pragma once

#include <cstdint>

#include "game/binding/registry.h"

// `fatal_error`(exit code, message, -1 from `return_minus_one`), the last step
// of every way the game ends on an error; does not come back. `caller` is the
// game function that ends the game.
[[noreturn]] void call_fatal_error(GameFn caller, std::uint32_t exit_code, std::uint32_t message);

// Prints the two debug lines (what was asked for, and which game function
// asked) and calls `fatal_error` with exit code 1; does not come back.
[[noreturn]] void fail_out_of_memory(GameFn caller, std::uint64_t bytes);
