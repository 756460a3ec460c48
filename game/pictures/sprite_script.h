// The sprite animation script interpreter: one step runs a sprite's commands
// from its recorded script position until a command yields or ends the
// script. The command handlers have their own guest addresses; the dispatch
// finds them through the opcode table of the loaded image and runs their
// bodies inside the step.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

void sprite_run_script(std::uint32_t sprite);
void sprite_animate(std::uint32_t sprite);

// A handler entry as the map binds it. The handlers run only inside a step,
// in its working state; reached through the map they end the program with
// their name.
[[noreturn]] void fail_sprite_script_entry(GameFn handler);
template <GameFn Handler>
void sprite_script_entry() {
  fail_sprite_script_entry(Handler);
}
