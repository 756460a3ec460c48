// The end of the game when a block that a game function cannot do without
// could not be allocated. The game's data holds no message for these places,
// so the texts are laid out on the guest stack here.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// Prints the two debug lines (what was asked for, and which game function
// asked) and calls `fatal_error` with the exit code; does not come back. A
// place whose neighbours end with another code on the same failure passes it.
[[noreturn]] void fail_out_of_memory(GameFn caller, std::uint64_t bytes,
                                     std::uint32_t exit_code = 1);

// A block of `bytes` from `mem_alloc_2`; when none can be had, the game ends
// as above in the name of `caller`, with the exit code.
std::uint32_t mem_alloc_2_or_fail(GameFn caller, std::uint32_t bytes, std::uint32_t exit_code = 1);
