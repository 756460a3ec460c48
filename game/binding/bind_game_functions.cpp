/*
 * Binds the shell's table alone; other entries keep what they hold.
 */
#include "game/binding/function_table.h"
#include "game/shell/shell_bindings.h"

void bind_game_functions() { install_game_bindings(shell_bindings()); }
