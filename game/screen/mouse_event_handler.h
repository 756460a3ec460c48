// The event routine that the game installs in the int 33h mouse driver: the
// driver calls it (a far call) for every movement and every left or right
// press and release, and it keeps MouseState: the buttons held, the times of
// presses and releases on the game clock, the last event position, and the
// software cursor, which it moves itself only while nothing else writes video
// memory.
#pragma once

// ax = event mask (bit 0 moved, 1 left pressed, 2 left released, 3 right
// pressed, 4 right released), bx = buttons, cx, dx = position in eighths of a
// pixel. Keeps every register and flag of its caller.
void mouse_event_handler();
