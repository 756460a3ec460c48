// The list that installs every subsystem's game functions and the runtime's
// replacements over the function table: the top of the game, above every
// subsystem it names.
#pragma once

// Installs every built game function and runtime replacement over the table.
// Entries of functions not built yet keep what they hold.
void bind_game_functions();
