// The cursor stack on which dialogs, menus and buttons keep the cursor while
// they run, and the busy cursor that comes up when an operation lasts.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// n > 0 pushes the current shape and the busy deadline, and the new level
// starts with the start-up shape and no armed busy cursor (a push onto 20
// levels ends the game); n = 0 pops a level; n < 0 changes nothing. Returns
// the depth afterwards.
std::int32_t push_pop_cursor(std::int32_t n);
// Mode in the low byte: 0 takes the busy cursor away (the shape under it
// comes back), 1 arms it to show 100 clock units later, 2 steps it: once the
// deadline has passed and the cursor is visible, shows the next of its 15
// frames and sets the next deadline. Other modes do nothing.
void set_busy_cursor(std::uint32_t mode);
