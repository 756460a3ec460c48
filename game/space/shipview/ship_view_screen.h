// The body of the ship view: one ship of the scene at a time turning in the
// 3D window over a field of points with two sliding markers, the key table
// and the settings driven by the mouse and the keys, until a button or Esc
// closes the screen. Tab shows the next ship; the typed code adds an extra
// ship to the scene.
#pragma once

// Game function.

// Runs the screen until the player leaves it. Each pass waits for the game
// clock to move, and all motion follows the clock.
void ship_view_screen();
