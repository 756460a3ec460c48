// The running mode-9 screen: it draws the current panel, then repeats a
// frame until the panel has to be drawn again or the screen is left. A frame
// advances the space simulation without a 3D view, counts a pending leave
// request down, animates the palette, reads mouse and keyboard, draws the
// player's gauges and readouts, flushes, shows the readouts of the system
// gauge under the pointer, acts on clicks and carries out the delayed
// actions of the three buttons and of the computer-control toggle; button 1
// runs the mode-7 screen inside this loop.
#pragma once

#include <cstdint>

// Game function: the next game mode.
std::int32_t space_mode9_frame_loop();
