// The last step of every way the game ends on an error.
#pragma once

#include <cstdint>

#include "game/binding/registry.h"

// `fatal_error`(exit code, message, -1 from `return_minus_one`); does not
// come back. `caller` is the game function that ends the game.
[[noreturn]] void call_fatal_error(GameFn caller, std::uint32_t exit_code, std::uint32_t message);
