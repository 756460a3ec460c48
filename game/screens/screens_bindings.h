// The built game functions of the game-mode screens.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The entry library: its state, hidden bits and saved chunk, its index, the
// links and record reading, the text lines and the page view.
std::span<const GameBinding> entry_library_bindings();

// The screens' services: the timed wait and sprite setters, the message log
// with its chunk and the script message requests, the conversation screen
// with the travel record, and the sprite dissolve scene.
std::span<const GameBinding> screen_service_bindings();

// The mode-0 hub screen and the interface sounds that the screens share:
// the runner with its controls, scene sprites and release, the view, the
// travel step, the per-pass handler, the sub-screen requests, the hot spots
// with their menus, the log rows, the text panel and the keys.
std::span<const GameBinding> mode0_screen_bindings();

// The library screen of mode 5: its runner, index list and handlers.
std::span<const GameBinding> library_screen_bindings();

// The movie replay screen of mode 10.
std::span<const GameBinding> movie_replay_bindings();
