// Shutdown of every game subsystem, in the reverse order of start-up. It
// runs whatever part of the start-up has run: `fatal_error` runs it from any
// point of the game.
#pragma once

// Game function.
void game_shutdown();
