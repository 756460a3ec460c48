// The game's own fatal error: its `fatal_error` routine hands the message to
// the runtime before it shuts the game down. The runtime logs it at once, so
// that it survives a stop routine that fails, and tells the user once the
// guest program has ended, or earlier when the game waits for a key first.
#pragma once

#include <cstdint>

// Logs "game fatal: <message>", or "game quit: <message>" when the game is
// quitting on the player's request; the message is read from guest memory,
// at most 1023 characters of it. An empty message is replaced by one that
// says what ended the game: the player's quit, with where the player quit
// when it was noted, or a fatal error without a message, with the running
// game functions. The first report since
// the machine reset is kept for the end of the program; true for that first
// one.
bool rt_game_fatal_error(std::uint32_t message, bool quitting);

// The player confirmed a quit at `place` (such as "the space screen"): a
// quit's empty message says so, as "the player quit the game from <place>".
void rt_note_player_quit(const char* place);

// Tells the user now, as the end of the program would, of the kept fatal
// report, for a game that waits for a key before it ends: the end does not
// tell it again. Nothing without a report, after a quit or once told.
void rt_tell_user_of_game_fatal_error();

// The exit status of a guest program that ended with `exit_code`. After a
// game fatal error the kept message goes to the user as `rt_fatal` tells it
// (stderr and the error box) and the status is the code, or 1 for a code of 0.
// After a quit, or when the game reported nothing, it is the code.
int rt_program_exit_status(int exit_code);

// Forgets any report and the place of a quit (machine reset).
void reset_game_fatal_error();
