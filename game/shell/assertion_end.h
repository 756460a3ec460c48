// The game's end on a failed check: a debug line that says what failed, a
// debug line with the source position, then `fatal_error`.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// The texts of one failed check, all of the game's data: the first line's
// format and its text, the position line's format with the source-file text
// and the line number, and the message of `fatal_error`.
struct AssertionFailure {
  std::uint32_t message_format, message, where_format, source_file, line, fatal_message;
};

// Prints the two debug lines and calls `fatal_error` with the exit code; does
// not come back. `caller` is the game function that ends the game.
[[noreturn]] void fail_assertion(GameFn caller, std::uint32_t exit_code,
                                 const AssertionFailure& failure);
