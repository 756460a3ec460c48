// The scanner's work of one frame: the picture quality rated from the
// player's sensor systems, the grid, and (unless a poor picture drops them
// out) the ship marks, tracks and projectile dots.
#pragma once

// Game function: no arguments, no result.
void scanner_draw();
