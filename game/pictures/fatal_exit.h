// The picture and model library's fatal exit: it shuts the 3D view and the
// caches down, puts the machine back (mouse driver, text mode, timer) and
// ends the program.
#pragma once

#include "game/registry/registry.h"

// Game function: `render_shutdown`, `mouse_call`, `video_shutdown`,
// `remove_timer`, then the run-time library's `exit`(1); does not return.
[[noreturn]] void picture_fatal_exit();

// `picture_fatal_exit` through the function table; `caller` is the game
// function that ends the program.
[[noreturn]] void call_picture_fatal_exit(GameFn caller);
