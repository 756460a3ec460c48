// The game's own function behind the named entry point `N_hr_flush`, which
// the runtime's replacement calls after its own work, faked as the picture
// layer promises it: the frame's dirty rows copied to video memory through
// `flush_dirty_rows`.
#pragma once

#include <span>

#include "game/binding/function_table.h"

std::span<const GameBinding> game_flush_fake_bindings();
