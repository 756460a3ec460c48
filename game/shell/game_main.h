// The top of the game: its main function, which starts every game subsystem,
// plays the intro, runs the main loop over game modes and stops the
// subsystems again; and the pass of the dialog loop that animates and shows
// the screen while start-up loads.
#pragma once

#include <cstdint>

// Game functions.

// Prints the banner, runs `game_startup`, `play_intro_and_run` and
// `game_shutdown`, and ends the program with exit code 0.
[[noreturn]] void game_main();
// The two intro movies, then the main loop until it ends.
void play_intro_and_run();
// One pass of the modal dialog loop over the dialog list, then a flush of the
// frame; the argument (an archive member's, when it is the archive's
// callback) is not read.
void run_ui_pass_and_flush(std::uint32_t unused);
