// The game's end on an error: `fatal_error`, and the one call of it that every
// other game function makes.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// The byte that the player's and the debug monitor's quit set before they end
// the game through `fatal_error`.
inline constexpr std::uint32_t kQuittingFlag = 0x60FC54;

// Sets the quitting byte for the player's quit at `place` (such as "the space
// screen"), which the log names when the game's quit message is empty.
void set_player_quitting(const char* place);

// Game function `fatal_error`(exit code, message, extra): hands the message to
// the runtime, stops every game subsystem (`game_shutdown`; not when entered
// again while that runs), prints the message on the DOS standard output and
// ends the program with the exit code. The extra argument is not read.
[[noreturn]] void fatal_error(std::uint32_t exit_code, std::uint32_t message, std::uint32_t extra);

// `fatal_error`(exit code, message, -1 from `return_minus_one`); does not
// come back. `caller` is the game function that ends the game.
[[noreturn]] void call_fatal_error(GameFn caller, std::uint32_t exit_code, std::uint32_t message);
